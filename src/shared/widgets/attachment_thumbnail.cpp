/*
 * Shows one attachment as a fixed square tile: a cropped picture when it could be decoded,
 * otherwise an icon above the file name. The constructor decodes the picture once, and painting
 * uses only that reduced copy. The tile neither opens nor removes anything itself; it emits a
 * signal carrying its attachment and leaves the action to whoever is connected. Hovering changes
 * nothing but the colour of the border.
 */
#include "shared/widgets/attachment_thumbnail.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QBuffer>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QToolButton>

namespace {

constexpr qreal cornerRadius = 10;

// Decoded straight at `side` pixels on its shorter side (twice the square for sharpness), so that
// a large photo is never held at full size.
QImage decodeCover(const QByteArray& data, int side)
{
    QBuffer buffer;
    buffer.setData(data);
    // The reader opens the buffer itself. It is declared after the buffer, so it is destroyed
    // before the device it reads from.
    QImageReader reader(&buffer);
    // Applies the rotation stored in a photo. The size read below is the unrotated one, which does
    // no harm: swapping width and height gives the same factor.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // The larger ratio brings the shorter side to `side`: 4000 × 3000 for 160 gives 0.0533,
        // hence 213 × 160. A factor of 1 or more is skipped, so small pictures are not enlarged
        // here.
        const qreal factor = std::max(qreal(side) / full.width(), qreal(side) / full.height());
        if (factor < 1)
            reader.setScaledSize((QSizeF(full) * factor).toSize().expandedTo(QSize(1, 1)));
    }
    // Returns a null image when the data cannot be decoded, which paintEvent takes as the cue for
    // the icon. If the size was unknown, the picture is read unscaled.
    return reader.read();
}

} // namespace

AttachmentThumbnail::AttachmentThumbnail(Attachment attachment, int size, bool removable, QWidget* parent)
    : QWidget(parent)
    , m_attachment(std::move(attachment))
    , m_size(size)
{
    setObjectName(QStringLiteral("attachmentThumbnail"));
    setFixedSize(size, size);
    setToolTip(m_attachment.fileName);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    if (isImage())
        m_picture = decodeCover(m_attachment.data, 2 * size);

    if (removable) {
        // Created only for removable tiles, as a child that the tile deletes with itself.
        m_remove = new QToolButton(this);
        m_remove->setObjectName(QStringLiteral("removeAttachment"));
        m_remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().onSurface()));
        m_remove->setIconSize(QSize(12, 12));
        m_remove->setFixedSize(22, 22);
        // Without its own cursor the button would inherit the tile's pointing hand.
        m_remove->setCursor(Qt::ArrowCursor);
        m_remove->setToolTip(::tr(QStringLiteral("Retirer")));
        // A surface that lets the picture show through a little, opaque under the pointer.
        const AppTheme theme = AppTheme::light();
        QColor resting = theme.surface();
        resting.setAlpha(230);
        // A radius of 11 px is half the fixed 22 px side, which makes the button a circle; change
        // both together.
        m_remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2;"
                                               " border-radius: 11px; padding: 0px; }"
                                               "QToolButton:hover { background: %3; border-color: %4; }")
                                    .arg(cssColor(resting), cssColor(theme.outline()), cssColor(theme.surface()),
                                         cssColor(theme.secondaryText())));
        m_remove->move(size - 22 - 4, 4);
        connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(m_attachment); });
    }
}

// Goes by the declared type alone, not by the decoding, so a picture that failed to decode still
// counts as an image and gets the photo icon.
bool AttachmentThumbnail::isImage() const { return m_attachment.mimeType.startsWith(QLatin1String("image/")); }

// Breaks a name into at most `lines` lines of `width` pixels, at word boundaries where possible
// and inside a word otherwise. The layout decides the breaks, and only the last permitted line is
// shortened with an ellipsis.
QStringList AttachmentThumbnail::nameLines(const QString& name, const QFont& font, int width, int lines)
{
    const QFontMetrics metrics(font);
    QStringList result;
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (result.size() < lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const QString rest = name.mid(line.textStart());
        // The last permitted line takes all the remaining text rather than its wrapped share;
        // otherwise the cut would go unmarked. A name that fits earlier never gets here, since
        // createLine then yields an invalid line.
        if (result.size() == lines - 1) {
            result.append(metrics.elidedText(rest, Qt::ElideRight, width));
            break;
        }
        result.append(name.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return result;
}

void AttachmentThumbnail::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::light();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset centres the 1-pixel border on whole pixels, so it stays sharp and
    // inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(box, cornerRadius, cornerRadius);
    painter.fillPath(shape, isImage() ? theme.surfaceContainer() : theme.surface());

    if (!m_picture.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        // Cropped to fill the square: the centred part of the picture that has the square's shape.
        const qreal side = std::min(m_picture.width(), m_picture.height());
        // A 213 × 160 picture gives side 160 and an offset of 26.5, trimming the same amount left
        // and right.
        const QRectF source((m_picture.width() - side) / 2, (m_picture.height() - side) / 2, side, side);
        painter.drawImage(box, m_picture, source);
        // Lifts the clip before the border is drawn; the clip follows the same outline and would
        // cut off the border's outer half.
        painter.restore();
    } else {
        const qreal iconSide = m_size * 0.36;
        // Icon and top margin take 0.36 + 0.14 of the size, so the icon ends at mid-height: at 96
        // pixels it ends at 48 and the name starts at 54.
        const QRectF iconBox((width() - iconSide) / 2, m_size * 0.14, iconSide, iconSide);
        paintAppIcon(painter, iconBox, isImage() ? AppIconKind::addPhoto : AppIconKind::pdfFile, theme.error());
        QFont small = font();
        small.setPixelSize(11);
        painter.setFont(small);
        painter.setPen(theme.onSurface());
        // Leaves 6 pixels on each side, matching the x = 6 at which the lines are drawn.
        const int textWidth = width() - 12;
        const QStringList lines = nameLines(m_attachment.fileName, small, textWidth, 2);
        const QFontMetricsF metrics(small);
        qreal y = iconBox.bottom() + 6;
        for (const QString& line : lines) {
            painter.drawText(QRectF(6, y, textWidth, metrics.height()), Qt::AlignHCenter | Qt::AlignTop, line);
            y += metrics.height();
        }
    }

    painter.setPen(QPen(m_hovered ? theme.outline() : theme.outlineVariant(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

void AttachmentThumbnail::mouseReleaseEvent(QMouseEvent* event)
{
    // Acting on release, and only inside the tile, lets the user cancel a click by dragging off
    // it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit activated(m_attachment);
}

void AttachmentThumbnail::enterEvent(QEnterEvent*)
{
    // The flag only selects the border colour, so a repaint has to be requested for it to show.
    m_hovered = true;
    update();
}

void AttachmentThumbnail::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}
