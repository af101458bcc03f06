#pragma once

// The on/off switch of an account in the users list. It never flips by itself: a click (or the
// space bar) asks for the other state with `toggleRequested`, and the switch goes on showing
// the stored value until its owner sets the new one, so a refused change leaves it as it was.

#include <QAbstractButton>

class QPainter;

class ActiveSwitch final : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ActiveSwitch(bool on, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    QSize sizeHint() const override { return QSize(44, 26); }

    // How a switch looks in `box` (44 × 26), for a list that paints its lines itself.
    struct Look {
        bool on = false;
        bool hovered = false;
        bool enabled = true;
        bool focused = false;
    };
    static void paintSwitch(QPainter& painter, const QRect& box, Look look);

signals:
    // The user asked for `wanted`, the opposite of what the switch shows.
    void toggleRequested(bool wanted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_on;
    bool m_hovered = false;
};
