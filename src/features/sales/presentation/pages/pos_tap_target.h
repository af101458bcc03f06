#pragma once

// A plain surface of the till that reacts to a tap (a result tile, a cart line, the discount
// row), and optionally to a long press, without the look of a button.

#include <QFrame>
#include <QTimer>

class PosTapTarget final : public QFrame
{
    Q_OBJECT

public:
    explicit PosTapTarget(QWidget* parent = nullptr);

    // A press held this long is a long press, which replaces the tap; off until enabled.
    void enableLongPress(bool on) { m_longPressOn = on; }

signals:
    void tapped();
    void longPressed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTimer m_timer;
    bool m_longPressOn = false;
    bool m_pressed = false;
    bool m_longPressed = false;
};
