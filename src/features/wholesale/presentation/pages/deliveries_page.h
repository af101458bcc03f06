#pragma once

// The deliveries screen: the sales that still have goods to deliver, the delivery notes of the
// establishment filtered by status and searched by note, customer or sale number, and the entry
// that prepares a note from a sale number. The filter outlives the screen for the whole run.

#include "features/wholesale/domain/wholesale_values.h"

#include "shared/widgets/card_line.h"
#include "shared/widgets/watched_table_model.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class ListTable;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class WatchedQuery;

// The status shown (none for every status) and the search text; starts on the prepared notes.
struct DeliveryFilter {
    std::optional<QString> status = QStringLiteral("prepared");
    QString search;

    // The one filter of the run.
    static DeliveryFilter& current();
};

class DeliveriesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit DeliveriesPage(AppContext& context, QWidget* parent = nullptr);

    // Asks a sale number and prepares a note for that sale.
    void fromSaleNumber();
    // Opens the note dialog for the sale, then the new note's detail.
    void prepare(const Sale& sale, const Customer& customer);
    void setStatus(const std::optional<QString>& status);
    void setSearch(const QString& text);

    const std::vector<DeliveryNoteRow>& notes() const;
    const std::vector<std::pair<Sale, Customer>>& toDeliver() const { return m_toDeliver; }
    QString stripHeading() const;
    bool showsStrip() const;
    // The strip's cards as painted: "<customer> | Vente <number> | <date> · <amount>", in order.
    QStringList stripCards() const;
    bool showsEmptyState() const;
    QPushButton* fromSaleButton() const { return m_fromSale; }
    QLineEdit* searchField() const { return m_search; }
    // The row subtitles as shown, in the list's order.
    const QStringList& subtitles() const { return m_subtitles; }

private:
    void watch();
    void rebuild();
    void rebuildStrip();
    static QString subtitleOf(const DeliveryNoteRow& row);
    static CardLine lineFor(const DeliveryNoteRow& row);

    AppContext& m_context;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<DeliveryNoteRow>* m_model = nullptr;
    std::vector<std::pair<Sale, Customer>> m_toDeliver;
    QStringList m_subtitles;
    QPushButton* m_fromSale = nullptr;
    QWidget* m_strip = nullptr;
    QLabel* m_stripHeading = nullptr;
    QListView* m_stripCards = nullptr;
    QButtonGroup* m_statuses = nullptr;
    QLineEdit* m_search = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    ListTable* m_list = nullptr;
};
