#pragma once

// The bookings of one day ("/restaurant/bookings"): the day moved by calendar days, the
// expected parties and covers, one line per booking with its state, the confirmation message
// (WhatsApp / SMS), and for a booked party "Installer", "Modifier", "Client absent" and
// "Annuler" (with "restaurant.create"); a seated party leads to its order. The list follows the
// database; every action runs through RestaurantService under runGuarded.

#include "features/restaurant/domain/restaurant_models.h"

#include <QDate>
#include <QWidget>

#include <vector>

class AppContext;
class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class WatchedQuery;

class TableBookingsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit TableBookingsPage(AppContext& context, QWidget* parent = nullptr);

    const QDate& day() const { return m_day; }
    void setDay(const QDate& day);
    QString subtitle() const;
    QString dayLabel() const;
    const std::vector<TableBookingView>& bookings() const { return m_bookings; }
    // The lines' titles and subtitles, in order.
    QStringList lineTexts() const { return m_lineTexts; }
    // Null without "restaurant.create".
    QPushButton* newButton() const { return m_new; }
    QPushButton* previousButton() const { return m_previous; }
    QPushButton* nextButton() const { return m_next; }
    // A line's control by object name ("seatButton", "bookingMenuButton", "openOrderButton",
    // "confirmMessageButton"), or null.
    QWidget* lineControl(const QString& bookingId, const QString& name) const;
    bool showsEmptyState() const;

    void edit(const std::optional<RestaurantReservation>& booking);
    void seat(const TableBookingView& view);
    void markNoShow(const RestaurantReservation& booking);
    void cancelBooking(const RestaurantReservation& booking);

private:
    void watch();
    void redraw();
    QWidget* line(const TableBookingView& view, bool canCreate);

    AppContext& m_context;
    QDate m_day;
    PageScaffold* m_scaffold = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_dayButton = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_new = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_lines = nullptr;
    WatchedQuery* m_query = nullptr;
    std::vector<TableBookingView> m_bookings;
    QStringList m_lineTexts;
    QHash<QString, QWidget*> m_rows;
};
