#pragma once

// One quote with its lines and totals, and what can be done with it by status and right: the
// PDF, editing (draft, sent), the status moves, cancelling and invoicing against a payment at
// once. The detail is read again after every action, refused or not; the invoice is made from
// the payment dialog, still open, which a refusal keeps with the amounts typed. The dialog writes
// nothing itself. A control that needs a right the session lacks is left out.

#include "features/services/domain/service_values.h"

#include "shared/widgets/detail_dialog.h"

#include <QStringList>

#include <optional>

class AppContext;
class QLabel;
class QPushButton;
class QVBoxLayout;

class QuoteDetailDialog final : public DetailDialog
{
    Q_OBJECT

public:
    QuoteDetailDialog(AppContext& context, const QString& quoteId, QWidget* parent);

    const std::optional<QuoteView>& view() const { return m_view; }
    // The object names of the action buttons on view, in their order.
    QStringList shownActions() const;
    QPushButton* action(const QString& objectName) const;

    void reload();
    void invoice();

private:
    void setStatus(const QString& status, const QString& success);

    AppContext& m_context;
    QString m_quoteId;
    std::optional<QuoteView> m_view;
    QList<QPushButton*> m_actions;
};
