/*
 * Shows one picture in a graphics scene and keeps two scales apart: the one that fits the picture
 * to the view, and the user's zoom on top of it. Showing or resizing the view computes the first
 * again and reapplies the second, while the wheel changes only the second.
 */
#include "shared/widgets/zoomable_image_view.h"

#include "core/theme/app_theme.h"

#include <QGraphicsPixmapItem>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal maxZoom = 8.0;

} // namespace

ZoomableImageView::ZoomableImageView(const QImage& image, QWidget* parent)
    : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("zoomableImage"));
    auto* scene = new QGraphicsScene(this);
    auto* item = scene->addPixmap(QPixmap::fromImage(image));
    item->setTransformationMode(Qt::SmoothTransformation);
    scene->setSceneRect(item->boundingRect());
    setScene(scene);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(AppTheme::imageBackdrop());
    setStyleSheet(QStringLiteral("QGraphicsView { border: none; border-radius: 0px; }"));
}

void ZoomableImageView::fit()
{
    if (!scene() || scene()->sceneRect().isEmpty())
        return;
    resetTransform();
    fitInView(scene()->sceneRect(), Qt::KeepAspectRatio);
    // fitInView() has just set the fitted scale, so the zoom is multiplied back in: at 2 the
    // picture stays twice its fitted size after a resize.
    if (m_zoom != 1.0)
        scale(m_zoom, m_zoom);
}

void ZoomableImageView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    fit();
}

void ZoomableImageView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    fit();
}

void ZoomableImageView::wheelEvent(QWheelEvent* event)
{
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps == 0)
        return;
    // One notch is 120 units, a step of 1.2. From 7.5 a notch up wants 9, is held at 8, and the
    // view is scaled by 8 / 7.5 only, so m_zoom and the transform stay in step.
    const qreal wanted = std::clamp(m_zoom * std::pow(1.2, steps), 1.0, maxZoom);
    const qreal factor = wanted / m_zoom;
    m_zoom = wanted;
    scale(factor, factor);
    event->accept();
}
