#pragma once

// "Lots et péremptions": the establishment's batches with their expiry state, five figures
// (expired, under 30 days, under 90 days, blocked, products with stock outside batches) that
// select a filter, a search on the product or the batch number, the filter chips, and per batch
// its trace and, by right, its blocking and its removal from stock.
//
//   - The list and the figures follow the database; today is the day the screen was built. The
//     list reads its batches a page at a time as the view scrolls.
//   - Each batch is one card line: the product with the chip "Bloqué", then "Lot · Péremption ·
//     Restant · Fournisseur", the "Échéance" chip, and the "⋮" menu of its actions: "Historique
//     du lot", "Bloquer (rappel, quarantaine)" or "Débloquer" ("pharmacy.update"), "Retirer du
//     stock" ("pharmacy.delete", a batch holding stock). A click elsewhere opens the trace.
//   - The prompts of the flows write nothing when cancelled.

#include "features/pharmacy/domain/batch_rules.h"
#include "features/pharmacy/domain/pharmacy_models.h"

#include "shared/widgets/watched_table_model.h"

#include <QPointer>
#include <QWidget>

#include <array>

class AppContext;
class KpiTile;
class ListTable;
class QPushButton;
class SearchField;
class WatchedQuery;

class BatchesPage final : public QWidget
{
    Q_OBJECT

public:
    // The batches the list reads at a time, as the view scrolls.
    static constexpr int pageRows = 100;

    // `filter`: the initial filter key ("stock" when the route has none).
    BatchesPage(AppContext& context, const QString& filter, QWidget* parent = nullptr);

    // The filter chips' keys, in their order.
    static const QStringList& filterKeys();

    const QString& filter() const { return m_filter; }
    // The chip selected, or none (a key the chips do not know lists the stock).
    std::optional<int> selectedChip() const;
    void selectFilter(const QString& key);
    // The batches read so far, in the list's order.
    const std::vector<BatchView>& batches() const;
    const ExpirySummary& summary() const { return m_summary; }
    SearchField* searchField() const { return m_search; }
    ListTable* list() const { return m_list; }
    KpiTile* tile(int index) const { return m_tiles[static_cast<std::size_t>(index)]; }
    QPushButton* chip(int index) const { return m_chips[static_cast<std::size_t>(index)]; }
    QPushButton* assignButton() const { return m_assign; }
    QPushButton* receiveButton() const { return m_receive; }
    // The actions a batch's menu offers, by their French labels.
    QStringList actionsOf(const BatchView& view) const;

    void openTrace(const BatchView& view);
    void blockBatchFlow(const BatchView& view);
    void destroyBatchFlow(const BatchView& view);

private:
    void watch();
    void readSummary();
    void showMenu(int row, const QPoint& where);

    AppContext& m_context;
    QString m_filter;
    QString m_search_text;
    QString m_today;
    ExpirySummary m_summary;
    SearchField* m_search = nullptr;
    ListTable* m_list = nullptr;
    std::array<KpiTile*, 5> m_tiles {};
    std::array<QPushButton*, 5> m_chips {};
    QPushButton* m_assign = nullptr;
    QPushButton* m_receive = nullptr;
    QPointer<WatchedQuery> m_figures;
    WatchedTableModel<BatchView>* m_model = nullptr;
};
