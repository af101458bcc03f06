#pragma once

// A card-like frame that announces a click anywhere on it: the rows and cards of the
// deliveries screen, which hold several labels and a chip.

#include <QFrame>

class ClickableFrame final : public QFrame
{
    Q_OBJECT

public:
    explicit ClickableFrame(QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
