#pragma once

// A line of a short list (a room, a dining table, a movement of the day) that runs
// its action when clicked.

#include <QFrame>

#include <functional>

class TappableLine final : public QFrame
{
public:
    TappableLine(std::function<void()> tapped, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_tapped;
};
