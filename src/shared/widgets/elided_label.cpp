/*
 * Cuts the text to the current width at each paint while text() stays whole, so a resize needs no
 * stored state. Painting and the tooltip both go through shownText(), and so agree on whether
 * something was cut.
 */
#include "shared/widgets/elided_label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QStyle>
#include <QStyleOption>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    // Ignored makes the layout disregard the text's width, so a long text cannot widen its window.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QString ElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")) * 2, QLabel::minimumSizeHint().height());
}

bool ElidedLabel::event(QEvent* event)
{
    // A tooltip set by the caller wins; otherwise the full text appears only when the shown one
    // differs from it.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (shownText() != text())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text(), this);
        else
            QToolTip::hideText();
        // The event ends here even with nothing to show, so it does not travel on to the parent's
        // tooltip.
        return true;
    }
    return QLabel::event(event);
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const QString shown = shownText();
    style()->drawItemText(&painter, contentsRect(), int(alignment() | Qt::AlignVCenter), option.palette, isEnabled(),
                          shown, foregroundRole());
}
