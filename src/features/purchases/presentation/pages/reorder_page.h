#pragma once

// The reorder screen: the reorder suggestions grouped by the products' usual suppliers. The user
// sets the three parameters, unticks lines, changes the quantities, picks a supplier for the
// products without one, creates one purchase order per supplier and exports the list as a
// workbook. Every load resets the quantities and the ticks; the chosen suppliers stay while the
// page is shown. A load that fails keeps what the page showed and says why above the list.

#include "features/purchases/data/reorder_service.h"
#include "features/reports/export/report_document.h"

#include "core/database/generated/partner_tables.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class ReorderPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ReorderPage(AppContext& context, QWidget* parent = nullptr);

    // The three fields read as whole numbers; a text that is not one gives its default.
    ReorderParams params() const;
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

private:
    struct Group {
        std::optional<QString> supplierId;
        std::vector<ReorderSuggestion> lines;
    };
    std::vector<Group> groups() const;
    QString groupTitle(const Group& group) const;
    QString groupSubtitle(const Group& group) const;
    QString supplierNameOf(const QString& supplierId) const;
    void editQuantity(const ReorderSuggestion& suggestion);
    void exportList();
    void rebuild();
    QWidget* lineWidget(const ReorderSuggestion& suggestion, bool withoutSupplier);

    AppContext& m_context;
    QLineEdit* m_analysis = nullptr;
    QLineEdit* m_lead = nullptr;
    QLineEdit* m_cover = nullptr;
    QPushButton* m_export = nullptr;
    QLabel* m_failure = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_groups = nullptr;

    std::optional<std::vector<ReorderSuggestion>> m_suggestions;
    std::vector<Supplier> m_suppliers;
    QHash<QString, qint64> m_quantities;
    QSet<QString> m_unticked;
    QHash<QString, QString> m_chosen;
    bool m_busy = false;
};
