#pragma once

// The cells of a list in columns, painted as the style does unless the screen gives a cell a
// look of its own: a status chip (the cell's text on a tinted, rounded background of the
// chip's colour), or a text colour and semi-bold type (an amount owed, an entry, an exit).

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

struct CellLook {
    std::optional<QColor> chip;
    std::optional<QColor> text;
    bool strong = false;
};

class ListCellDelegate final : public QStyledItemDelegate
{
public:
    // `lookOf` gets the model's row (not the view's line) and the column.
    using LookOf = std::function<CellLook(int row, int column)>;
    ListCellDelegate(LookOf lookOf, std::function<int(int viewRow)> rowAt, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    LookOf m_lookOf;
    std::function<int(int)> m_rowAt;
};
