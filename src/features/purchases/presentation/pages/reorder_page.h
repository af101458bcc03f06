#pragma once

// The reorder screen: the reorder suggestions grouped by the products' usual suppliers. The user
// sets the three parameters, unticks lines, changes the quantities, picks a supplier for the
// products without one, creates one purchase order per supplier and exports the list as a
// workbook. Every load resets the quantities and the ticks; the chosen suppliers stay while the
// page is shown. A load that fails keeps what the page showed and says why above the list.
//
// The list is one view of painted lines, none a widget of its own: a header line per supplier
// (its name, the count and amount of the ticked lines, "Créer la commande") followed by its
// products (the tick, the quantity to edit, the unit cost, the supplier to pick for a product
// without one and, once picked, the order from that supplier in the line's menu). A tick, a
// quantity or a chosen supplier paints again the lines it changes; only a load makes new lines.

#include "features/purchases/data/reorder_service.h"
#include "features/reports/export/report_document.h"

#include "core/database/generated/partner_tables.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class ListTable;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class ReorderLines;
struct CardLine;

class ReorderPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ReorderPage(AppContext& context, QWidget* parent = nullptr);

    // The three fields read as whole numbers of days (at least 1 analysed, 0 or more for the
    // others, 3650 at most); a ValidationException naming the field for any other text.
    ReorderParams params() const;
    // Reads the fields and computes the suggestions; a field refused is said over the page, whose
    // suggestions stay as they were.
    void load();
    // Orders the ticked lines of `suggestions` whose quantity is at least one thousandth from
    // `supplierId`; nothing happens without such a line.
    void order(const QString& supplierId, const std::vector<ReorderSuggestion>& suggestions);
    ReportDocument document() const;

    // The state on view, for the tests.
    const std::optional<std::vector<ReorderSuggestion>>& suggestions() const { return m_suggestions; }
    qint64 quantityOf(const QString& productId) const { return m_quantities.value(productId); }
    void setQuantity(const QString& productId, qint64 quantity);
    void setTicked(const QString& productId, bool ticked);
    void chooseSupplier(const QString& productId, const QString& supplierId);
    // Group headers as shown: title and subtitle of each group in order.
    QStringList groupTitles() const;
    QStringList groupSubtitles() const;
    QLineEdit* analysisField() const { return m_analysis; }
    QPushButton* exportButton() const { return m_export; }
    bool showsEmptyState() const;
    // The list of the header and product lines, in the order shown.
    ListTable* list() const { return m_list; }
    // The list's line of the product, or -1.
    int lineOfProduct(const QString& productId) const { return m_lineOfProduct.value(productId, -1); }

private:
    struct Group {
        std::optional<QString> supplierId;
        // Indexes in *m_suggestions, in their order.
        std::vector<std::size_t> lines;
        // The list's line of the group's header.
        int headerLine = 0;
    };
    // A line of the list: a group's header, or one of its products.
    struct Line {
        std::size_t group = 0;
        std::optional<std::size_t> suggestion;
    };
    QString groupTitle(const Group& group) const;
    QString groupSubtitle(const Group& group) const;
    std::vector<ReorderSuggestion> suggestionsOf(const Group& group) const;
    QString supplierNameOf(const QString& supplierId) const;
    bool canCreate() const;
    // The suggestion on the list's line `row`, or null (a header, no line).
    const ReorderSuggestion* suggestionAt(int row) const;
    CardLine cardLineOf(int row) const;
    CardLine headerLine(const Group& group) const;
    CardLine productLine(const ReorderSuggestion& suggestion, bool withoutSupplier) const;
    // Paints again the product's line and its group's header.
    void refreshProduct(const QString& productId);
    void popSupplierMenu(int row);
    void popOrderMenu(int row, const QPoint& at);
    void editQuantity(const ReorderSuggestion& suggestion);
    void exportList();
    // Groups the suggestions and shows them (after a load).
    void rebuild();
    void showState();

    AppContext& m_context;
    QLineEdit* m_analysis = nullptr;
    QLineEdit* m_lead = nullptr;
    QLineEdit* m_cover = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_failure = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_shown = nullptr;
    ListTable* m_list = nullptr;
    ReorderLines* m_lines = nullptr;

    std::optional<std::vector<ReorderSuggestion>> m_suggestions;
    std::vector<Supplier> m_suppliers;
    std::vector<Group> m_groups;
    std::vector<Line> m_rows;
    QHash<QString, int> m_lineOfProduct;
    QHash<QString, qint64> m_quantities;
    QSet<QString> m_unticked;
    QHash<QString, QString> m_chosen;
    // The days the suggestions on view were computed with.
    ReorderParams m_loaded;
    bool m_busy = false;
};
