/*
 * Fixes the label's height from its font at construction, so that later texts change only what is
 * drawn inside it.
 */
#include "shared/widgets/reserved_line.h"

#include <QFontMetrics>

ReservedLine::ReservedLine(QWidget* parent, int lines)
    : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A count below 1 gives one line.
    setFixedHeight(fontMetrics().lineSpacing() * std::max(lines, 1) + contentsMargins().top() + contentsMargins().bottom());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    keepRoomWhenHidden(this);
}

void ReservedLine::setMessage(const QString& text)
{
    m_message = text;
    setText(text);
    setToolTip(text);
}

void keepRoomWhenHidden(QWidget* widget)
{
    // sizePolicy() returns a copy, so the change must be set back.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}
