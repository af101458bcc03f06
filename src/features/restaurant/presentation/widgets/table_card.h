#pragma once

// One dining table on the floor, 176 × 132: its number and seats, then what matters now: the
// booking coming up for a free table, the open order's amount, age and state ("Prêt" before
// "À envoyer") for an occupied one, else "Libre". A click or a tap runs the card's action.

#include "features/restaurant/domain/restaurant_models.h"

#include <QDateTime>
#include <QFrame>

#include <functional>

class QLabel;
class StatusChip;
struct AppSession;

class TableCard final : public QFrame
{
    Q_OBJECT

public:
    // `session` gives the currency (null: XAF).
    TableCard(const FloorTable& table, const QDateTime& now, const AppSession* session, std::function<void()> onTap,
              QWidget* parent = nullptr);

    const FloorTable& floorTable() const { return m_table; }
    // The lower part's texts as shown (the booking, the amount and age, or "Libre").
    QStringList lines() const;
    // The chip shown, or null.
    StatusChip* chip() const { return m_chip; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    FloorTable m_table;
    std::function<void()> m_onTap;
    QList<QLabel*> m_lines;
    StatusChip* m_chip = nullptr;
};
