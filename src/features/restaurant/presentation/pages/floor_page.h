#pragma once

// The dining room ("/restaurant"): one card per active table grouped by zone, then the open
// takeaway orders. A card opens its table's order, or a new order for a free table once the
// covers are given; "À emporter" opens a takeaway order. The floor and the takeaways follow
// the database; a 30 s timer redraws the elapsed times. The page writes nothing itself.

#include "features/restaurant/domain/restaurant_models.h"

#include <QDateTime>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class TableCard;
class WatchedQuery;

class FloorPage final : public QWidget
{
    Q_OBJECT

public:
    explicit FloorPage(AppContext& context, QWidget* parent = nullptr);

    const std::vector<FloorTable>& floor() const { return m_floor; }
    QString subtitle() const;
    QStringList zoneHeadings() const { return m_headings; }
    QList<TableCard*> cards() const;
    // The takeaway chips' labels, in order.
    QStringList takeawayLabels() const;
    QPushButton* takeawayButton() const { return m_takeaway; }
    QPushButton* bookingsButton() const { return m_bookings; }
    // Null without "restaurant.update".
    QPushButton* tablesButton() const { return m_tablesButton; }
    bool showsEmptyState() const;
    QTimer* redrawTimer() const { return m_timer; }

    // The opening flow of a card, or of "À emporter" without a table.
    void open(std::optional<FloorTable> table);
    // Draws the page again from the last floor and takeaways, elapsed times measured now.
    void redraw();

private:
    // A card's tap: the opening flow once the card's own event is over.
    void openFromCard(const FloorTable& table);
    void watch();
    void showFailure(const QString& text);

    AppContext& m_context;
    PageScaffold* m_scaffold = nullptr;
    QPushButton* m_tablesButton = nullptr;
    QPushButton* m_takeaway = nullptr;
    QPushButton* m_bookings = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_sections = nullptr;
    QTimer* m_timer = nullptr;
    WatchedQuery* m_floorQuery = nullptr;
    WatchedQuery* m_takeawayQuery = nullptr;
    std::vector<FloorTable> m_floor;
    std::vector<RestaurantOrder> m_takeaways;
    QList<TableCard*> m_cards;
    QStringList m_headings;
    QStringList m_takeawayLabels;
    bool m_cardOpening = false;
};
