#pragma once

// A picture fitted whole into its view until the user zooms it with the wheel (around the
// pointer) or pans it by dragging.

#include <QGraphicsView>
#include <QImage>

class ZoomableImageView final : public QGraphicsView
{
    Q_OBJECT

public:
    explicit ZoomableImageView(const QImage& image, QWidget* parent = nullptr);

    // 1 when the picture is fitted whole; more when zoomed in.
    qreal zoom() const { return m_zoom; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fit();

    qreal m_zoom = 1.0;
};
