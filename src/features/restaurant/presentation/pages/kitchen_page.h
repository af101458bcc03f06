#pragma once

// The kitchen and bar display ("/restaurant/kitchen"): every sent line not yet served, one card
// per kitchen ticket, oldest first, with its waiting time; lines are ticked ready one by one or
// a ticket at once, a ticket is reprinted for the station shown. With bar categories the screen
// shows all, the kitchen's or the bar's share ("Tout", "Cuisine", "Bar"); "Poste bar" chooses
// those categories. The cards follow the database; a 30 s timer redraws the waiting times.

#include "features/restaurant/domain/restaurant_models.h"

#include <QSet>
#include <QWidget>

#include <vector>

class AppContext;
class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class SegmentedControl;
class TicketCard;
class WatchedQuery;
class FlowLayout;

class KitchenPage final : public QWidget
{
    Q_OBJECT

public:
    explicit KitchenPage(AppContext& context, QWidget* parent = nullptr);

    KitchenStation station() const { return m_station; }
    void setStation(KitchenStation station);
    QString title() const;
    QString subtitle() const;
    const std::vector<KitchenTicketView>& tickets() const { return m_tickets; }
    QList<TicketCard*> cards() const { return m_cards; }
    // Null while there is no bar category.
    SegmentedControl* stations() const { return m_stations; }
    QPushButton* barButton() const { return m_barButton; }
    bool showsEmptyState() const;
    QTimer* redrawTimer() const { return m_timer; }

    // Reads the bar categories again (after the bar dialog) and the cards.
    void reloadBarCategories();
    void redraw();

private:
    void watch();
    void reread();
    void showFailure(const QString& text);
    void markReady(const QStringList& lineIds);

    AppContext& m_context;
    KitchenStation m_station = KitchenStation::all;
    QSet<QString> m_barCategories;
    PageScaffold* m_scaffold = nullptr;
    QWidget* m_actions = nullptr;
    SegmentedControl* m_stations = nullptr;
    QPushButton* m_barButton = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    FlowLayout* m_flow = nullptr;
    QTimer* m_timer = nullptr;
    WatchedQuery* m_query = nullptr;
    std::vector<KitchenTicketView> m_tickets;
    QList<TicketCard*> m_cards;
};
