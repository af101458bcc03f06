#pragma once

// One kitchen ticket on the kitchen screen, 300 wide: where it goes, its number and covers, when
// it was sent and how long it has waited (orange from 15 minutes, red from 25), one row per line
// with its ready tick and note, then "Tout est prêt" while a line is still to prepare, else
// "Prêt — en attente du service". The card writes nothing: it hands the lines to mark ready and
// the print request to its page.

#include "features/restaurant/domain/restaurant_models.h"

#include <QColor>
#include <QDateTime>
#include <QFrame>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

struct TicketCardActions {
    std::function<void(const QStringList& lineIds)> markReady;
    std::function<void()> print;
};

// The urgency colour of a ticket waiting since `sentAt`: red from 25 minutes, orange from 15,
// none before.
std::optional<QColor> ticketUrgency(const QDateTime& sentAt, const QDateTime& now);

class TicketCard final : public QFrame
{
    Q_OBJECT

public:
    TicketCard(const KitchenTicketView& view, const QDateTime& now, bool canValidate, TicketCardActions actions,
               QWidget* parent = nullptr);

    const KitchenTicketView& view() const { return m_view; }
    const std::optional<QColor>& urgency() const { return m_urgency; }
    QLabel* waitLabel() const { return m_wait; }
    QCheckBox* lineBox(const QString& itemId) const;
    // Null when every line is ready.
    QPushButton* allReadyButton() const { return m_allReady; }
    // Shown when every line is ready; null otherwise.
    QLabel* readyLabel() const { return m_ready; }
    QToolButton* printButton() const { return m_print; }

private:
    KitchenTicketView m_view;
    std::optional<QColor> m_urgency;
    QLabel* m_wait = nullptr;
    QList<QCheckBox*> m_boxes;
    QPushButton* m_allReady = nullptr;
    QLabel* m_ready = nullptr;
    QToolButton* m_print = nullptr;
};
