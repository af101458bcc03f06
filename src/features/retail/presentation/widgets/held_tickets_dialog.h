#pragma once

// The list of the establishment's held tickets, oldest first, following the database: each row
// with its position, label, line count and hour, total, "Abandonner" (after a confirmation) and
// "Reprendre". Resuming marks the ticket resumed and closes the dialog with it; a ticket taken
// meanwhile is refused with its message and the dialog stays open.
//
// By keyboard: the list has the focus when the dialog opens, one row marked as the current one;
// Up and Down move the mark, Enter resumes the marked ticket, Delete abandons it (after the same
// confirmation), Escape closes.

#include "core/database/generated/retail_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class QScrollArea;
class QVBoxLayout;
class WatchedQuery;

class HeldTicketsDialog final : public StandardDialog
{
    Q_OBJECT

public:
    HeldTicketsDialog(AppContext& context, QWidget* parent);

    // The resumed ticket, once the dialog closed with one.
    const std::optional<HeldTicket>& result() const { return m_result; }
    const std::vector<HeldTicket>& tickets() const { return m_tickets; }

    void resumeTicket(const HeldTicket& ticket);
    void discardTicket(const HeldTicket& ticket);
    // The marked row's position in tickets(), or -1 when the list is empty.
    int currentRow() const { return m_tickets.empty() ? -1 : m_current; }
    QWidget* listWidget() const { return m_content; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void markCurrent();

    AppContext& m_context;
    WatchedQuery* m_query = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content;
    QVBoxLayout* m_list;
    std::vector<HeldTicket> m_tickets;
    std::vector<QWidget*> m_rows;
    int m_current = 0;
    std::optional<HeldTicket> m_result;
};

// Opens the dialog modally; the resumed ticket, or nothing.
std::optional<HeldTicket> showHeldTickets(AppContext& context, QWidget* parent);
