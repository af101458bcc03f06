#pragma once

// Progress of unknown length: an arc turning around its centre, shown while work runs on a
// worker thread (settings loading, an e-mail being sent). It turns only while it is visible.

#include <QColor>
#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

class ProgressCircle final : public QWidget
{
    Q_OBJECT

public:
    // `diameter` in logical pixels; an invalid colour stands for the theme's primary colour.
    explicit ProgressCircle(int diameter, QWidget* parent = nullptr, QColor color = {});

    QSize sizeHint() const override;
    // Whether the arc is turning (it is shown).
    bool isTurning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QColor m_color;
    QVariantAnimation* m_turn;
};

// One picture of the turning arc at `phase` (0 … 1, one full turn), `size` logical pixels
// square: the frames of a progress circle drawn where no widget fits, such as a button's icon.
QPixmap progressArcPixmap(int size, qreal phase, const QColor& color, qreal devicePixelRatio);
