#pragma once

// One line of a card list, as a view paints it: an optional round avatar, the title in
// semi-bold type followed by its chips, a secondary details line under it, and at the right
// the trailing chips, an amount, two text links, a custom control (a switch) and the "⋮" menu.
// Every text is given as shown (already translated); each part may carry its own tooltip.
//
// CardLineDelegate paints these lines in a one-column view and tells which part of a line a
// point falls on, so the view answers clicks without a widget per line.

#include "shared/widgets/app_icons.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <vector>

class QPainter;

struct CardChip {
    QString text;
    QColor color;
};

enum class CardLinePart;

struct CardLine {
    enum class Avatar { none, icon, initial };
    Avatar avatar = Avatar::none;
    AppIconKind avatarIcon = AppIconKind::inventory;
    // The first letter of the name, for Avatar::initial.
    QString avatarInitial;
    // A dimmed avatar (an inactive account) when false.
    bool avatarActive = true;
    // Invalid: the theme's container colours; else the icon or initial in this colour on a 15 %
    // tint of it (a status shown by its colour).
    QColor avatarColor;

    QString title;
    std::vector<CardChip> titleChips;
    QString details;
    // The lines of the details this line shows (0: the list's); a list that gives lines their
    // own counts sets each row's height with CardLineDelegate::lineHeight.
    int detailsLines = 0;
    // Invalid: the theme's secondary text colour (a late or expired line gives its own).
    QColor detailsColor;

    std::vector<CardChip> chips;
    QString amount;
    // Invalid: the view's text colour.
    QColor amountColor;
    QFont::Weight amountWeight = QFont::DemiBold;
    // 0: the view's font size.
    int amountPixelSize = 15;
    // A second text link, before `link`.
    QString leadingLink;
    QString link;
    // A custom control painted before the menu (its size, and how it is drawn in its box).
    QSize controlSize;
    std::function<void(QPainter&, const QRect&)> paintControl;
    bool menu = false;
    // Whether a click on the line's free area does something (the hand cursor shows).
    bool tappable = false;

    // The tooltips of the parts (empty: none).
    QString leadingLinkToolTip;
    QString linkToolTip;
    QString controlToolTip;
    QString menuToolTip;

    // The tooltip of `part` (empty for the line itself and for none).
    QString toolTipOf(CardLinePart part) const;
};

enum class CardLinePart { none, line, leadingLink, link, control, menu };

// The look shared by a list's lines: the left, right and vertical margins of a line, the gap
// between its parts, whether titles carry chips (a taller title row) and the size of the
// details (0: the view's font size). Every line of a list is as tall.
struct CardLineMetrics {
    int left = 18;
    int right = 12;
    int vertical = 10;
    int spacing = 12;
    bool titleChips = true;
    int detailsPixelSize = 0;
    // The lines of the details (split at "\n"), each cut to the width on its own.
    int detailsLines = 1;
};

class CardLineDelegate final : public QStyledItemDelegate
{
public:
    // `lineOf` gives the line of the model row the view asks for.
    CardLineDelegate(std::function<CardLine(int row)> lineOf, CardLineMetrics metrics, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The height of every line (the lines are all as tall), for the view's font; with
    // `detailsLines`, that of a line showing so many lines of details.
    int lineHeight(const QFont& font, int detailsLines = 0) const;
    // The part of the line of `row`, painted in `rect`, that `point` falls on.
    CardLinePart partAt(int row, const QRect& rect, const QPoint& point, const QFont& font) const;
    // The tooltip of that part (empty: none).
    QString toolTipAt(int row, const QRect& rect, const QPoint& point, const QFont& font) const;
    // Shows the tooltip of the part under the pointer.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
    // Where the parts of `line` go in `rect`.
    struct Geometry {
        QRect avatar;
        QRect title;
        std::vector<QRect> titleChips;
        QRect details;
        std::vector<QRect> chips;
        QRect amount;
        QRect leadingLink;
        QRect link;
        QRect control;
        QRect menu;

        // Where `part` is painted; the title for the line itself and for none.
        QRect rectOf(CardLinePart part) const;
    };
    Geometry geometryOf(const CardLine& line, const QRect& rect, const QFont& font) const;

    CardLine lineOf(int row) const { return m_lineOf(row); }

private:
    std::function<CardLine(int)> m_lineOf;
    CardLineMetrics m_metrics;
};
