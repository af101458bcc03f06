#pragma once

// The list of a list screen: a card holding a table view over a screen's model, the empty
// state in its place when the model has no line, or a failure text in place of both.
//
//   1. The view asks the model only for the lines on screen: every line is as tall, so 50,000
//      lines cost no more to show than 50. No widget is made per line.
//   2. Two looks. Columns: the model's declared columns under a header; a click on a header
//      sorts by that column (by the column's sort key), a second click the other way; the
//      model's own order until then. Card lines: no header, each line painted whole by a
//      CardLineDelegate (avatar, title, chips, details, amount, link, control, menu); the card
//      is then as tall as its lines, at the top of the space it is given.
//   3. Rows are the model's rows: every signal and accessor speaks of the model's row, whatever
//      the view's sort.
//   4. By keyboard, Enter on the current line does what a click on its link does (card lines),
//      else what a click on the line does.
//   5. rowCount() and the optional count line follow the model; exportRows() gives the header
//      and the shown texts in view order, for a screen's export.

#include "shared/widgets/app_icons.h"
#include "shared/widgets/card_line.h"
#include "shared/widgets/list_cell_delegate.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class EmptyState;
class QAbstractItemModel;
class QLabel;
class QSortFilterProxyModel;
class QTableView;
class QVBoxLayout;
class ListTableView;

class ListTable final : public QFrame
{
    Q_OBJECT

public:
    // `emptyMessage` is French, translated by the empty state.
    ListTable(AppIconKind emptyIcon, const QString& emptyMessage, QWidget* parent = nullptr);

    // Shows `model` (or nothing for null); the table does not own it. The model's reset
    // (a new result) shows the lines or the empty state again.
    void setModel(QAbstractItemModel* model);
    QAbstractItemModel* model() const { return m_model; }

    // Paints each line with `lineOf` (the model's row to its line) instead of columns.
    void showCardLines(std::function<CardLine(int row)> lineOf, CardLineMetrics metrics = {});
    // Keeps the header on view with no line, in place of the empty state.
    void keepHeaderWhenEmpty();
    // Columns in the style's own table look, with the style's line height and no card around.
    void usePlainTable();
    // Gives cells of the columns a look of their own (chips, colours).
    void setCellLooks(ListCellDelegate::LookOf lookOf);
    // Lets a click on a header sort (columns only); off at first.
    void setSortable(bool sortable);

    // Shows `text` in place of the list until the next model reset or clearFailure().
    void showFailure(const QString& text);
    void clearFailure();
    // The failure shown, or "".
    QString failureMessage() const;
    bool showsEmptyState() const;

    int rowCount() const;
    // Shows "{a} ligne(s)" under the list.
    void setRowCountShown(bool shown);
    QList<QStringList> exportRows() const;

    // The model row shown on line `viewRow` of the view (they differ once sorted).
    int rowAt(int viewRow) const;
    // Scrolls the view until the model row `row` is on screen.
    void scrollToRow(int row);
    // Where the model row `row` is painted, in the viewport's coordinates; empty off screen.
    QRect rectOf(int row) const;
    QTableView* view() const;
    QWidget* viewport() const;
    EmptyState* emptyState() const { return m_empty; }
    QLabel* failureLabel() const { return m_failure; }
    const CardLineDelegate* cardLines() const { return m_cards; }

signals:
    // A click on a line's free area.
    void activated(int row);
    void leadingLinkClicked(int row);
    void linkClicked(int row);
    void controlClicked(int row);
    // The "⋮" of a line was clicked: the screen pops its menu up at `globalPosition`.
    void menuRequested(int row, const QPoint& globalPosition);
    void rowCountChanged(int count);

private:
    void showState();
    void clicked(const QModelIndex& index, const QPoint& position);

    QVBoxLayout* m_layout;
    QLabel* m_failure;
    EmptyState* m_empty;
    ListTableView* m_view;
    QLabel* m_count;
    QSortFilterProxyModel* m_sorted;
    QAbstractItemModel* m_model = nullptr;
    CardLineDelegate* m_cards = nullptr;
    bool m_failed = false;
    bool m_keepHeader = false;
    bool m_countShown = false;
};
