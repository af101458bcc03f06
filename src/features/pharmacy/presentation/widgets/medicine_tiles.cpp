/*
 * Feeds and paints the medicine search list. The model holds the rows together with the day their
 * expiries are judged against, and the delegate reads both straight from the model by row number,
 * not through data(). Indexes must therefore come from this model itself: behind a sorting or
 * filtering proxy the row numbers would point at other medicines. Painting and tooltips share
 * equivalentsRect(), so the spot that reacts is the spot where the icon is drawn.
 */
#include "features/pharmacy/presentation/widgets/medicine_tiles.h"

#include "features/pharmacy/domain/expiry_rule.h"
#include "features/pharmacy/presentation/widgets/pharmacy_chips.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/status_chip.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QPainter>

namespace {

// The title starts 8 pixels down and the subtitle follows 4 below it, which leaves 46 of the 58
// pixels for the two text lines; a larger font needs a taller tile.
constexpr int tileHeight = 58;
constexpr int padding = 12;
constexpr int gap = 10;
constexpr int iconSize = 22;

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

MedicineListModel::MedicineListModel(std::function<QString(const Product&)> priceText, QObject* parent)
    : QAbstractListModel(parent)
    , m_priceText(std::move(priceText))
{
}

// Rows and day change inside one reset, so a view never paints new rows against the old day. The
// reset drops the view's selection and current index, and references obtained from rows() should
// not be kept across it.
void MedicineListModel::setRows(std::vector<MedicineRow> rows, QString today)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_today = std::move(today);
    endResetModel();
}

int MedicineListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant MedicineListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const MedicineRow& row = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return row.product.name;
    // The tooltip gives the whole subtitle, which the tile may show cut with an ellipsis.
    if (role == Qt::ToolTipRole)
        return MedicineTileDelegate::subtitleOf(row);
    return {};
}

MedicineTileDelegate::MedicineTileDelegate(const MedicineListModel& model, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
{
}

QString MedicineTileDelegate::subtitleOf(const MedicineRow& row)
{
    QStringList parts;
    if (!row.subtitle().isEmpty())
        parts << row.subtitle();
    // A product that is not stocked shows no stock figure at all, rather than a zero.
    if (row.product.isStockable)
        parts << ::tr(QStringLiteral("Stock : {a}"), { { QStringLiteral("a"), Qty::format(row.deliverable) } });
    return parts.join(QStringLiteral("  ·  "));
}

bool MedicineTileDelegate::subtitleAlarming(const MedicineRow& row) { return row.product.isStockable && row.deliverable <= 0; }

bool MedicineTileDelegate::offersEquivalents(const MedicineRow& row)
{
    // A DCI made only of spaces counts as none, as there would be nothing to match on.
    return row.record && row.record->dci && !row.record->dci->trimmed().isEmpty();
}

// Places the icon left of the price, so its position depends on the price's width; metrics must be
// those of the bold title font that paint() uses for the price. For a box at 0,0 of 400 by 58 and
// a price 60 wide, right is 399 - 12 - 60 - 10 = 317, and the icon starts at x 295, y 17.
QRect MedicineTileDelegate::equivalentsRect(const QRect& box, const QFontMetrics& metrics, const QString& price)
{
    const int priceWidth = metrics.horizontalAdvance(price);
    const int right = box.right() - padding - priceWidth - gap;
    return QRect(right - iconSize, box.center().y() - iconSize / 2, iconSize, iconSize);
}

void MedicineTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_model.rows().size()))
        return;
    const MedicineRow& row = m_model.rows()[index.row()];
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    // Cleared after initStyleOption(), which fills in the name from the model. The style then
    // draws only the background and selection, and the name is not painted twice.
    base.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    painter->save();
    const QRect box = option.rect;
    const QFont titleFont = bold(option.font);
    const QFontMetrics titleMetrics(titleFont);
    const QString price = m_model.priceOf(row);

    // Trailing, right to left: price, equivalents button, expiry chip.
    int right = box.right() - padding;
    painter->setFont(titleFont);
    painter->setPen(AppTheme::light().primary());
    const int priceWidth = titleMetrics.horizontalAdvance(price);
    painter->drawText(QRect(right - priceWidth, box.top(), priceWidth, box.height()), Qt::AlignRight | Qt::AlignVCenter, price);
    // From here right is the edge of the free space; each trailing element that is present moves
    // it left by its width and a gap, and an absent one takes no room.
    right -= priceWidth + gap;
    if (offersEquivalents(row)) {
        const QRect icon = equivalentsRect(box, titleMetrics, price);
        paintAppIcon(*painter, icon, AppIconKind::autorenew, AppTheme::light().primary());
        right = icon.left() - gap;
    }
    if (row.nextExpiry) {
        const ChipLook look = expiryChipLook(*row.nextExpiry, m_model.today());
        const QString text = ::tr(look.label);
        const QSize size = statusChipSize(option.font, text);
        const QRect chip(right - size.width(), box.center().y() - size.height() / 2, size.width(), size.height());
        paintStatusChip(*painter, chip, text, look.color, option.font);
        right = chip.left() - gap;
    }

    // Title and subtitle in what is left.
    const int left = box.left() + padding;
    const int width = std::max(0, right - left);
    const int titleTop = box.top() + 8;
    QString title = row.product.name;
    int chipWidth = 0;
    QString rxText;
    if (row.record && row.record->requiresPrescription) {
        rxText = ::tr(rxChipLook().label);
        chipWidth = statusChipSize(option.font, rxText).width() + gap;
    }
    // The chip's width and gap are set aside before the name is cut: with 200 pixels left and a
    // chip of 80, the name gets 110, and the chip placed 10 after it ends within the 200.
    title = titleMetrics.elidedText(title, Qt::ElideRight, std::max(0, width - chipWidth));
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(QRect(left, titleTop, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!rxText.isEmpty()) {
        const QSize size = statusChipSize(option.font, rxText);
        const int x = left + titleMetrics.horizontalAdvance(title) + gap;
        paintStatusChip(*painter, QRect(x, titleTop + (titleMetrics.height() - size.height()) / 2, size.width(), size.height()),
                        rxText, rxChipLook().color, option.font);
    }
    const QFontMetrics metrics(option.font);
    painter->setFont(option.font);
    painter->setPen(subtitleAlarming(row) ? QColor::fromRgba(attentionRed)
                                          : option.palette.color(QPalette::PlaceholderText));
    const QString subtitle = metrics.elidedText(subtitleOf(row), Qt::ElideRight, width);
    painter->drawText(QRect(left, titleTop + titleMetrics.height() + 4, width, metrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, subtitle);
    painter->restore();
}

QSize MedicineTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), tileHeight);
}

bool MedicineTileDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                     const QModelIndex& index)
{
    if (event && view && index.isValid() && index.row() < static_cast<int>(m_model.rows().size())) {
        const MedicineRow& row = m_model.rows()[index.row()];
        // Rebuilt from the same bold font and price as in paint(), otherwise the sensitive area
        // would drift away from the icon.
        const QRect icon = equivalentsRect(option.rect, QFontMetrics(bold(option.font)), m_model.priceOf(row));
        if (offersEquivalents(row) && icon.contains(event->pos())) {
            QToolTip::showText(event->globalPos(), ::tr(QStringLiteral("Génériques et équivalents (même DCI)")), view);
            // Returning true ends the handling here; elsewhere on the tile the base class shows
            // the model's tooltip.
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
