/*
 * Both labels give QLabel their text and tooltip but paint everything themselves, without calling
 * the base paintEvent(). Each sizeHint() adds up the same fonts, icons and gaps that paintEvent()
 * uses, so a change to one has to be made in the other. The title line sets the badge's width
 * aside first and gives the title what is left. The bottom line draws from left to right, each
 * part starting where the previous one ended.
 */
#include "features/workshop/presentation/widgets/order_card_lines.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QPainter>
#include <QStringList>

namespace {

constexpr int iconSize = 14;
constexpr int gap = 4;       // between an icon and its text
constexpr int partGap = 10;  // between two parts
// The value is read alpha first: FF makes the red fully opaque.
const QColor lateColor = QColor::fromRgba(0xFFF2231F);

// The title label sets its own font to bold, and that font is the base passed in here, so bold has
// to be turned off again.
QFont badgeFont(const QFont& base)
{
    QFont font = base;
    font.setBold(false);
    font.setPixelSize(11);
    return font;
}

QFont boldFont(const QFont& base)
{
    QFont font = base;
    font.setBold(true);
    return font;
}

} // namespace

CardTitleLine::CardTitleLine(const QString& title, const QString& badge, QWidget* parent)
    : QLabel(title, parent)
    , m_badge(badge)
{
    setFont(boldFont(font()));
    setToolTip(badge.isEmpty() ? title : title + QStringLiteral(" — ") + badge);
}

// The 10 pixels are the frame's inner margin, 5 on each side of the text. Zero means no badge, and
// the callers then drop the gap before it as well.
int CardTitleLine::badgeWidth() const
{
    return m_badge.isEmpty() ? 0 : QFontMetrics(badgeFont(font())).horizontalAdvance(m_badge) + 10;
}

QSize CardTitleLine::sizeHint() const
{
    const QSize text = QLabel::sizeHint();
    const int badge = badgeWidth();
    return { text.width() + (badge > 0 ? badge + partGap : 0), std::max(text.height(), 18) };
}

// The title may shrink down to 40 pixels while the badge keeps its full width, so the identifier
// stays readable in a narrow column.
QSize CardTitleLine::minimumSizeHint() const { return { badgeWidth() + 40, sizeHint().height() }; }

void CardTitleLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int badge = badgeWidth();
    const QRect area = contentsRect();
    // With a 200 pixel area and a 50 pixel badge, the title gets 200 - (50 + 10) = 140 pixels.
    const int textWidth = std::max(0, area.width() - (badge > 0 ? badge + partGap : 0));
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(area.left(), area.top(), textWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textWidth));
    if (badge == 0)
        return;
    const QFont small = badgeFont(font());
    const int height = QFontMetrics(small).height() + 2;
    // QRect::right() is left + width - 1, hence the + 1: in an area from 0 to 199 with a badge of
    // 50, the frame starts at 150 and ends at 199.
    const QRectF frame(area.right() - badge + 1, area.center().y() - height / 2.0, badge - 1, height);
    const QColor muted = AppTheme::light().secondaryText();
    painter.setPen(QPen(muted, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset centres the 1 pixel pen on whole pixels, which keeps the straight edges
    // sharp under antialiasing.
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    painter.setFont(small);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(frame, Qt::AlignCenter, m_badge);
}

CardBottomLine::CardBottomLine(const QString& due, bool late, const QString& tasks, const QString& technicians, QWidget* parent)
    : QLabel(parent)
    , m_due(due)
    , m_late(late)
    , m_tasks(tasks)
    , m_technicians(technicians)
{
    QStringList parts;
    for (const QString& part : { due, tasks, technicians })
        if (!part.isEmpty())
            parts << part;
    setText(parts.join(QStringLiteral("  ")));
    // The names come last on the line and are the first to be cut, so the tooltip gives them
    // whole.
    if (!technicians.isEmpty())
        setToolTip(technicians);
}

QSize CardBottomLine::sizeHint() const
{
    const QFontMetrics plain = fontMetrics();
    const QFontMetrics bold(boldFont(font()));
    int width = 0;
    // The gap is added only before a part that follows another: a due text 30 wide and tasks 20
    // wide give 14 + 4 + 30 = 48, then 48 + 10 + 14 + 4 + 20 = 96.
    const auto add = [&](int part) { width += (width > 0 ? partGap : 0) + part; };
    if (!m_due.isEmpty())
        add(iconSize + gap + (m_late ? bold : plain).horizontalAdvance(m_due));
    if (!m_tasks.isEmpty())
        add(iconSize + gap + plain.horizontalAdvance(m_tasks));
    if (!m_technicians.isEmpty())
        add(plain.horizontalAdvance(m_technicians));
    return { width, std::max(plain.height(), iconSize) + 2 };
}

// A minimum width of 0 keeps long technician names from forcing the column wider.
QSize CardBottomLine::minimumSizeHint() const { return { 0, sizeHint().height() }; }

void CardBottomLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect area = contentsRect();
    const QColor muted = AppTheme::light().secondaryText();
    const QColor text = palette().color(QPalette::WindowText);
    int x = area.left();
    const auto icon = [&](AppIconKind kind, const QColor& color) {
        paintAppIcon(painter, QRectF(x, area.center().y() - iconSize / 2.0, iconSize, iconSize), kind, color);
        x += iconSize + gap;
    };
    // Moves x by the width of the text as shown after the cut, not of the full text, so the next
    // part follows closely.
    const auto write = [&](const QString& part, const QFont& font, const QColor& color) {
        painter.setFont(font);
        painter.setPen(color);
        const QFontMetrics metrics(font);
        // Earlier parts may already have passed the right edge; the room then stays at 0 instead
        // of going negative.
        const int room = std::max(0, area.right() - x);
        const QString shown = metrics.elidedText(part, Qt::ElideRight, room);
        painter.drawText(QRect(x, area.top(), room, area.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += metrics.horizontalAdvance(shown) + partGap;
    };
    if (!m_due.isEmpty()) {
        icon(m_late ? AppIconKind::eventBusy : AppIconKind::calendar, m_late ? lateColor : muted);
        write(m_due, m_late ? boldFont(font()) : font(), m_late ? lateColor : text);
    }
    if (!m_tasks.isEmpty()) {
        icon(AppIconKind::checklist, muted);
        write(m_tasks, font(), text);
    }
    if (!m_technicians.isEmpty())
        write(m_technicians, font(), text);
}
