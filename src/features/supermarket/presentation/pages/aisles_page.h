#pragma once

// The aisles screen: one card per aisle (code, name, families, active products, stock value,
// sales and gross margin of the last 30 days) in rows that wrap, the families without an aisle
// under them, and the aisle and family dialogs. The figures are worked out again whenever the
// aisles or the families change.

#include "features/supermarket/domain/aisle_view.h"

#include <QStringList>
#include <QWidget>

#include <vector>

class AppContext;
class QLabel;
class QMenu;
class QPushButton;
class ScreenStates;
class QVBoxLayout;
class WatchedQuery;
class FlowLayout;

class AislesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit AislesPage(AppContext& context, QWidget* parent = nullptr);

    const std::vector<AisleView>& views() const { return m_views; }
    // The names of the families without an aisle, as shown (empty when the heading is hidden).
    QStringList loneFamilies() const { return m_lone; }
    // Each card's four figures as shown, in order.
    QList<QStringList> figures() const { return m_figures; }
    QPushButton* newButton() const { return m_newButton; }
    bool showsEmptyState() const;
    QString failureMessage() const;
    // The actions of an aisle's menu as they would be offered.
    QStringList menuActions() const;

    // Each opens its dialog (modal) and saves what it gives.
    void editAisle(const std::optional<Aisle>& aisle);
    void assignFamilies(const AisleView& view);
    void removeAisle(const Aisle& aisle);

private:
    void watch();
    void rebuild();
    QWidget* card(const AisleView& view, QWidget* parent);

    AppContext& m_context;
    QPushButton* m_newButton = nullptr;
    ScreenStates* m_stack = nullptr;
    QWidget* m_body = nullptr;
    QWidget* m_cards = nullptr;
    FlowLayout* m_flow = nullptr;
    QLabel* m_loneHeading = nullptr;
    QWidget* m_loneChips = nullptr;
    FlowLayout* m_loneFlow = nullptr;
    WatchedQuery* m_aisles = nullptr;
    WatchedQuery* m_categories = nullptr;
    std::vector<AisleView> m_views;
    std::vector<Category> m_allCategories;
    QStringList m_lone;
    QList<QStringList> m_figures;
};
