#pragma once

// The order panel of the order screen, 420 wide: the lines not cancelled with their state
// ("À envoyer", "En cuisine", "Prêt", "Servi"; "Encaissé" or "Sur la chambre" once settled),
// their note, amount and buttons (one unit less or more while pending; served when ready and
// cancel with the right otherwise), then what was already paid, what is left, and the kitchen
// and bill buttons. The panel writes nothing: each button hands its request to the page.

#include "features/restaurant/domain/restaurant_models.h"

#include <QFrame>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
struct AppSession;

struct OrderTicketActions {
    std::function<void(const RestaurantOrderItem& line, qint64 quantity)> setQuantity;
    std::function<void(const RestaurantOrderItem& line)> serve;
    std::function<void(const RestaurantOrderItem& line)> cancel;
    std::function<void()> send;
    std::function<void()> bill;
};

class OrderTicket final : public QFrame
{
    Q_OBJECT

public:
    OrderTicket(const OrderDetail& detail, const AppSession* session, OrderTicketActions actions, QWidget* parent = nullptr);

    // The shown lines' ids, in order.
    QStringList lineIds() const { return m_lineIds; }
    // The status chip's label of a shown line.
    QString stateOf(const QString& lineId) const { return m_states.value(lineId); }
    // A line's button by object name ("removeOneButton", "addOneButton", "serveButton",
    // "cancelLineButton"), or null.
    QToolButton* lineButton(const QString& lineId, const QString& name) const;
    QPushButton* sendButton() const { return m_send; }
    QPushButton* billButton() const { return m_bill; }
    QLabel* dueLabel() const { return m_due; }
    // Null when nothing was paid yet.
    QLabel* billedLabel() const { return m_billed; }
    // The scrolled list of lines, and one line's row (null when not shown).
    QScrollArea* lineList() const { return m_scroll; }
    QWidget* lineRowOf(const QString& lineId) const { return m_rows.value(lineId); }
    // The quantity shown of each line.
    const QHash<QString, qint64>& quantities() const { return m_quantities; }
    // Once laid out: the list scrolled so that `lineId`'s row is whole in view, else to
    // `scrolled` (the value of the list's scroll bar).
    void showLine(const std::optional<QString>& lineId, int scrolled);

private:
    QWidget* lineRow(const RestaurantOrderItem& item, bool editable, bool canCancel, const AppSession* session);

    OrderTicketActions m_actions;
    QStringList m_lineIds;
    QHash<QString, QString> m_states;
    QHash<QString, QWidget*> m_rows;
    QHash<QString, qint64> m_quantities;
    QScrollArea* m_scroll = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_bill = nullptr;
    QLabel* m_due = nullptr;
    QLabel* m_billed = nullptr;
};
