#pragma once

// "Réception" ("/hotel"), the front desk for today: the summary of the room board (free,
// occupied, expected arrivals, to be cleaned, in maintenance), one card per room on sale grouped
// by floor, and today's arrivals and departures beside them. A card opens its reservation or
// books the free room for tonight, and carries the housekeeping menu; the page buttons open the
// rooms and rates dialogs and book without a room. The board and the movements follow the
// database. The page reads today again at every redraw and redraws at local midnight, so a desk
// left open overnight shows the new day.

#include "features/hotel/domain/hotel_models.h"
#include "features/hotel/presentation/widgets/reception_board.h"
#include "shared/widgets/card_line.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class ListTable;
class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class RoomCard;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

class ReceptionPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ReceptionPage(AppContext& context, QWidget* parent = nullptr);

    QString subtitle() const;
    const QString& today() const { return m_today; }
    const std::vector<RoomBoardEntry>& board() const { return m_board; }
    const ReceptionCounts& counts() const { return m_counts; }
    // The summary tiles' texts ("<count> <label>"), in order.
    QStringList summaryTexts() const { return m_summaryTexts; }
    QStringList floorHeadings() const { return m_headings; }
    QList<RoomCard*> cards() const { return m_cards; }
    RoomCard* cardOf(const QString& roomNumber) const;
    // Today's panel: the section headings and each line ("<name> | <line> | <room>"), in order.
    QStringList arrivalTexts() const { return m_arrivalTexts; }
    QStringList departureTexts() const { return m_departureTexts; }
    QStringList panelHeadings() const { return m_panelHeadings; }
    bool showsEmptyState() const;
    QString failureText() const;
    // Null when the session lacks the right.
    QPushButton* roomsButton() const { return m_roomsButton; }
    QPushButton* ratesButton() const { return m_ratesButton; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* createRoomsButton() const { return m_createRooms; }
    QTimer* midnightTimer() const { return m_midnight; }

    // What a tap on `card` does.
    void tap(const RoomCard* card);
    // The housekeeping menu's choice for a room.
    void setStatus(const QString& roomId, const QString& status);
    // Opens a movement's reservation.
    void openReservation(const QString& reservationId);
    // Reads the board and the movements again for today and redraws.
    void redraw();
    // Redraws once on the next pass of the event loop, however many changes come before it.
    void scheduleRedraw();

signals:
    void newReservationRequested(const std::optional<QString>& roomId, const std::optional<QString>& checkIn);

private:
    void watch();
    void watchMovements(const QString& today);
    void armMidnight();
    void drawSummary();
    void drawFloors();
    void drawPanel();
    // The painted line of row `row` of the arrivals or the departures.
    CardLine movementLine(const ListTable* list, int row) const;
    void showFailure(const QString& text);

    AppContext& m_context;
    QString m_today;
    PageScaffold* m_scaffold = nullptr;
    QPushButton* m_roomsButton = nullptr;
    QPushButton* m_ratesButton = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_createRooms = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_summary = nullptr;
    QWidget* m_floors = nullptr;
    QVBoxLayout* m_floorsLayout = nullptr;
    QLabel* m_arrivalsHeading = nullptr;
    QLabel* m_departuresHeading = nullptr;
    ListTable* m_arrivals = nullptr;
    ListTable* m_departures = nullptr;
    WatchedTableModel<ReservationView>* m_arrivalLines = nullptr;
    WatchedTableModel<ReservationView>* m_departureLines = nullptr;
    QTimer* m_midnight = nullptr;
    WatchedQuery* m_boardQuery = nullptr;
    WatchedQuery* m_movementsQuery = nullptr;
    std::vector<RoomBoardEntry> m_board;
    std::vector<ReservationView> m_movements;
    ReceptionCounts m_counts;
    QStringList m_summaryTexts;
    QStringList m_headings;
    QList<RoomCard*> m_cards;
    QStringList m_arrivalTexts;
    QStringList m_departureTexts;
    QStringList m_panelHeadings;
    // The rooms the cards show, in order: a redraw over the same rooms refills the cards.
    QStringList m_cardRooms;
    bool m_redrawPending = false;
    // The day of the last redraw that showed the cards.
    QString m_shownDay;
    // The day m_movementsQuery was built for.
    QString m_movementsDay;
};
