#pragma once

// The card of one room on the reception screen, 210 × 150, painted in one widget: the number in
// bold with a dot in the housekeeping colour and, with "hotel.validate", the "⋮" of the
// housekeeping menu; the type and capacity; the guest and the departure day; the occupancy chip
// and, for a dirty room without a guest, "À nettoyer". A free room has a thin outline, any other
// a thicker border of the occupancy colour on a light tint of it.

#include "features/hotel/presentation/widgets/reception_board.h"

#include <QWidget>

class QMenu;

class RoomCard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int cardWidth = 210;
    static constexpr int cardHeight = 150;

    explicit RoomCard(QWidget* parent = nullptr);

    // `canValidate` shows the housekeeping menu; `canUpdate` enables its "maintenance" item.
    void setContent(const QString& roomId, const QString& number, const QString& status, const RoomCardContent& content,
                    bool canValidate, bool canUpdate);

    const QString& roomId() const { return m_roomId; }
    const QString& number() const { return m_number; }
    const RoomCardContent& content() const { return m_content; }
    bool hasMenu() const { return m_canValidate; }
    // The box of the "⋮" (empty without the menu) and of the housekeeping dot.
    QRect menuRect() const;
    QRect dotRect() const;
    // The housekeeping menu, built anew for the current status; the caller owns it.
    QMenu* buildMenu(QWidget* parent) const;

    QSize sizeHint() const override { return QSize(cardWidth, cardHeight); }

signals:
    void tapped();
    void statusChosen(const QString& status);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_roomId;
    QString m_number;
    QString m_status;
    RoomCardContent m_content;
    bool m_canValidate = false;
    bool m_canUpdate = false;
};
