#pragma once

// A small turning arc that says "working": shown in place of a button's label while the
// button's action runs. It turns only while it is visible.

#include <QColor>
#include <QTimer>
#include <QWidget>

class BusySpinner final : public QWidget
{
    Q_OBJECT

public:
    // `diameter` in logical pixels; the widget is square.
    explicit BusySpinner(int diameter, QColor color, QWidget* parent = nullptr);

    QSize sizeHint() const override { return QSize(m_diameter, m_diameter); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QColor m_color;
    int m_angle = 0;  // degrees
    QTimer m_timer;
};
