#pragma once

// A row of a card that answers a click on its free area (its labels let the click through), with
// the hand cursor; what the click does is given at construction.

#include <QWidget>

#include <functional>
#include <utility>

class QMouseEvent;

class TappableRow final : public QWidget
{
public:
    TappableRow(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
    }

    void tap() const { m_onTap(); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
};
