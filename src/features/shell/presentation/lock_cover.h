#pragma once

#include <QWidget>

// An opaque layer laid over one open window while the session is locked, so that nothing of it
// can be read or clicked. It fills its window, follows its size and stays above the window's
// own children; the window and its contents stay untouched underneath, typing included.
class LockCover final : public QWidget
{
    Q_OBJECT

public:
    explicit LockCover(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
