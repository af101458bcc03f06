#pragma once

// One hotel reservation ("/hotel/reservation/:id"): the details card on the left, the folio card
// on the right, and the actions its status, the day and the session's rights allow:
//
//   status        header actions                                    more menu
//   confirmed     back, WhatsApp, "Modifier", "Arrivée" (from the   room change, no-show (enabled
//                 arrival day up to the eve of departure)           from the arrival day),
//                                                                   cancellation
//   checked_in    back, "Prolonger / modifier", "Départ et facture" room change
//   final states  back                                              none
//
// The screen changes nothing itself: every action is a HotelService call under runGuarded or
// one of the stay flows. It follows the reservation's watched folio and the signed-in session,
// and redraws from them after every committed change, whoever made it.

#include "features/hotel/domain/hotel_models.h"

#include <QWidget>

#include <optional>

class AppContext;
class PageScaffold;
class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QStackedWidget;
class QToolButton;
class ReservationDetails;
class ReservationFolio;
class WatchedQuery;

class ReservationPage final : public QWidget
{
    Q_OBJECT

public:
    ReservationPage(AppContext& context, QString reservationId, QWidget* parent = nullptr);

    const QString& reservationId() const { return m_reservationId; }
    const std::optional<StayFolio>& folio() const { return m_folio; }
    QString title() const;
    QString subtitle() const;
    bool showsMissing() const;
    bool showsFailure() const;
    QString failureText() const;

    // Null while not offered.
    QPushButton* whatsAppButton() const { return m_whatsApp; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* checkInButton() const { return m_checkIn; }
    QPushButton* checkOutButton() const { return m_checkOut; }
    QToolButton* moreButton() const { return m_more; }
    QMenu* moreMenu() const { return m_menu; }
    QAction* moveAction() const { return m_moveAction; }
    QAction* noShowAction() const { return m_noShowAction; }
    QAction* cancelAction() const { return m_cancelAction; }
    ReservationDetails* details() const { return m_details; }
    ReservationFolio* folioCard() const { return m_folioCard; }

    void checkIn();
    void sendMessage();
    void cancelCharge(const HotelCharge& charge);

private:
    void watch();
    void reread();
    void redraw();
    void redrawBody();
    void clearBody();

    AppContext& m_context;
    QString m_reservationId;
    std::optional<StayFolio> m_folio;
    WatchedQuery* m_query = nullptr;
    PageScaffold* m_scaffold = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_missing = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_whatsApp = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_checkIn = nullptr;
    QPushButton* m_checkOut = nullptr;
    QToolButton* m_more = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_moveAction = nullptr;
    QAction* m_noShowAction = nullptr;
    QAction* m_cancelAction = nullptr;
    ReservationDetails* m_details = nullptr;
    ReservationFolio* m_folioCard = nullptr;
};
