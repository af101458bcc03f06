/*
 * Shows a model as a table in columns or as card lines, and puts a failure text or an empty state
 * in its place when needed. A sorting proxy stands between the model and the view, so a line of
 * the view and a row of the model may differ: rowAt() converts, and the click signals carry the
 * model's row. The inner view reports clicks and Enter through callbacks; for card lines, the
 * delegate then tells which part was hit. showState() picks what is visible, and has to run after
 * a change of model, row count, failure or display option.
 */
#include "shared/widgets/list_table.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/watched_table_model.h"

#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

// The view: reports where a click fell, shows the hand over what can be clicked, and, for card
// lines, is as tall as its lines.
class ListTableView final : public QTableView
{
public:
    using QTableView::QTableView;

    // The callbacks may be left unset: a click is then not reported, Enter goes to the table's own
    // handling and the cursor stays an arrow.
    std::function<void(const QModelIndex&, const QPoint&)> onClick;
    std::function<bool(const QModelIndex&, const QPoint&)> clickable;
    std::function<void(const QModelIndex&)> onEnter;
    bool fitsLines = false;

    QSize sizeHint() const override
    {
        QSize size = QTableView::sizeHint();
        if (fitsLines && model()) {
            // Capped: a long list scrolls inside the space it is given.
            // The rows' heights as they stand (a list may give its lines their own).
            const qint64 lines = verticalHeader()->length();
            // The frame counts at the top and at the bottom: ten lines of 40 with a frame of 1 ask
            // for 402.
            size.setHeight(int(std::min<qint64>(lines, 100000)) + 2 * frameWidth());
        }
        return size;
    }

    QSize minimumSizeHint() const override
    {
        QSize size = QTableView::minimumSizeHint();
        // A short list is not squeezed below its full height, while a longer one may shrink to two
        // lines and scroll: with lines of 40 and no frame, one line asks for 40 and ten ask for
        // 80.
        if (fitsLines)
            size.setHeight(std::min(sizeHint().height(), verticalHeader()->defaultSectionSize() * 2));
        return size;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        // The keypad's Enter carries the keypad modifier, so that one is ignored. With Ctrl, Shift
        // or Alt, the key is left to the table.
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentIndex().isValid() && onEnter) {
            event->accept();
            onEnter(currentIndex());
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The table finishes its own handling before the click is reported. The line is the one
        // under the pointer at release, even when the press began on another.
        QTableView::mouseReleaseEvent(event);
        const QPoint position = event->position().toPoint();
        const QModelIndex index = indexAt(position);
        if (event->button() == Qt::LeftButton && index.isValid() && onClick)
            onClick(index, position);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        QTableView::mouseMoveEvent(event);
        const QPoint position = event->position().toPoint();
        const QModelIndex index = indexAt(position);
        const bool hand = index.isValid() && clickable && clickable(index, position);
        viewport()->setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
};

ListTable::ListTable(AppIconKind emptyIcon, const QString& emptyMessage, QWidget* parent)
    : QFrame(parent)
    , m_layout(new QVBoxLayout(this))
    , m_failure(new QLabel(this))
    , m_empty(new EmptyState(emptyIcon, emptyMessage, nullptr, this))
    , m_view(new ListTableView(this))
    , m_count(new QLabel(this))
    , m_sorted(new QSortFilterProxyModel(this))
{
    setProperty("role", "card");
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    m_failure->setProperty("role", "secondary");
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_failure->setMinimumHeight(120);
    m_empty->setMinimumHeight(160);
    m_count->setObjectName(QStringLiteral("listRowCount"));
    m_count->setProperty("role", "caption");
    m_count->setContentsMargins(12, 6, 12, 6);
    m_count->hide();

    // Lines are compared by the model's sort role, so their order need not follow the text on
    // show.
    m_sorted->setSortRole(WatchedTableModelBase::sortRole);
    m_sorted->setDynamicSortFilter(true);
    m_view->setModel(m_sorted);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(40);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    // Without tracking, moves are reported only while a button is held, and the hand cursor would
    // not follow the pointer.
    m_view->setMouseTracking(true);
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_view->setStyleSheet(QStringLiteral("QTableView { border: none; border-radius: 12px; }"
                                         "QTableView::item { padding: 0 10px; border-bottom: 1px solid %1; }"
                                         "QHeaderView::section { padding: 10px 10px; }")
                              .arg(AppTheme::light().outlineVariant().name()));
    m_view->onClick = [this](const QModelIndex& index, const QPoint& position) { clicked(index, position); };
    // Enter on the current line does what a click on its link does, else opens the line.
    m_view->onEnter = [this](const QModelIndex& index) {
        // The row is converted before anything is emitted, while m_cards is asked with the view's
        // own line. A card line with no link that is not tappable ignores Enter.
        const int row = rowAt(index.row());
        if (!m_cards) {
            emit activated(row);
            return;
        }
        const CardLine line = m_cards->lineOf(index.row());
        if (!line.link.isEmpty())
            emit linkClicked(row);
        else if (line.tappable)
            emit activated(row);
    };
    m_view->clickable = [this](const QModelIndex& index, const QPoint& position) {
        if (!m_cards)
            return true;
        // The delegate speaks of the view's lines.
        const CardLinePart part = m_cards->partAt(index.row(), m_view->visualRect(index), position, m_view->font());
        return part != CardLinePart::line || m_cards->lineOf(index.row()).tappable;
    };

    m_layout->addWidget(m_failure);
    m_layout->addWidget(m_empty);
    m_layout->addWidget(m_view);
    m_layout->addWidget(m_count);
    // The proxy passes on the resets, insertions and removals of its source, so these connections
    // last through a change of model.
    connect(m_sorted, &QAbstractItemModel::modelReset, this, &ListTable::showState);
    connect(m_sorted, &QAbstractItemModel::rowsInserted, this, &ListTable::showState);
    connect(m_sorted, &QAbstractItemModel::rowsRemoved, this, &ListTable::showState);
    // There is no model yet, which counts as zero rows, so the empty state shows from the start.
    showState();
}

QTableView* ListTable::view() const
{
    return m_view;
}

QWidget* ListTable::viewport() const
{
    return m_view->viewport();
}

void ListTable::setModel(QAbstractItemModel* model)
{
    // Both members are set before setSourceModel(), which resets the proxy and so runs showState()
    // at once: that call must already see the new model and no failure.
    m_model = model;
    m_failed = false;
    m_sorted->setSourceModel(model);
    showState();
}

void ListTable::showCardLines(std::function<CardLine(int row)> lineOf, CardLineMetrics metrics)
{
    // The delegate works with the view's lines while the caller's function expects the model's
    // rows, so the conversion is wrapped in here. The view does not own its delegate, hence `this`
    // as parent.
    m_cards = new CardLineDelegate(
        [this, lineOf = std::move(lineOf)](int viewRow) { return lineOf(rowAt(viewRow)); }, metrics, this);
    m_view->setItemDelegate(m_cards);
    m_view->horizontalHeader()->hide();
    // One column, as wide as the view.
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The height is measured once, with the font the view has now.
    m_view->verticalHeader()->setDefaultSectionSize(m_cards->lineHeight(m_view->font()));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setStyleSheet(QStringLiteral("QTableView { border: none; background: transparent; }"));
    m_view->fitsLines = true;
    m_layout->setContentsMargins(0, 4, 0, 4);
    // Maximum lets the frame shrink but not grow past its size hint, which fitsLines ties to the
    // height of the lines.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

void ListTable::keepHeaderWhenEmpty()
{
    // With no rows, the view and its header then stay in place of the empty state.
    m_keepHeader = true;
    showState();
}

void ListTable::usePlainTable()
{
    // An invalid value removes the property set by the constructor. The steps below likewise bring
    // the style sheet, word wrap and row heights back to a table's defaults.
    setProperty("role", QVariant());
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_view->setStyleSheet(QString());
    m_view->setWordWrap(true);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_view->verticalHeader()->resetDefaultSectionSize();
}

void ListTable::setCellLooks(ListCellDelegate::LookOf lookOf)
{
    // This takes the place of the view's current delegate, so it is for lists in columns; clicks
    // on card lines are worked out by m_cards.
    m_view->setItemDelegate(new ListCellDelegate(std::move(lookOf), [this](int viewRow) { return rowAt(viewRow); }, this));
}

void ListTable::setSortable(bool sortable)
{
    QHeaderView* header = m_view->horizontalHeader();
    if (sortable) {
        // No column is sorted until the first click: the lines keep the model's order.
        header->setSortIndicator(-1, Qt::AscendingOrder);
        header->setSortIndicatorShown(true);
        header->setSectionsClickable(true);
        // Turning sorting on sorts at once by the header's indicator, so the indicator has to be
        // cleared before this.
        m_view->setSortingEnabled(true);
    } else {
        m_view->setSortingEnabled(false);
        header->setSortIndicatorShown(false);
        // Column -1 gives back the model's own order; turning sorting off alone would keep the
        // last one.
        m_sorted->sort(-1);
    }
}

void ListTable::showFailure(const QString& text)
{
    m_failed = true;
    m_failure->setText(text);
    showState();
}

void ListTable::clearFailure()
{
    m_failed = false;
    showState();
}

QString ListTable::failureMessage() const
{
    // The label keeps its text after clearFailure(), so the flag decides whether there is a
    // failure to report.
    return m_failed ? m_failure->text() : QString();
}

bool ListTable::showsEmptyState() const
{
    return !m_failed && rowCount() == 0;
}

int ListTable::rowCount() const
{
    // Read from the model itself; the proxy has no filter set here, so it shows as many lines.
    return m_model ? m_model->rowCount() : 0;
}

void ListTable::setRowCountShown(bool shown)
{
    m_countShown = shown;
    showState();
}

void ListTable::showState()
{
    // Exactly one of the failure, the empty state and the view is visible. A failure wins over the
    // rows, and an empty model shows the view only when the header is kept.
    const int count = rowCount();
    m_failure->setVisible(m_failed);
    m_empty->setVisible(!m_failed && count == 0 && !m_keepHeader);
    m_view->setVisible(!m_failed && (count > 0 || m_keepHeader));
    m_count->setText(::tr(QStringLiteral("{a} ligne(s)"), { { QStringLiteral("a"), count } }));
    m_count->setVisible(m_countShown && !m_failed);
    // For card lines the size hint follows the rows, and layouts remember hints. Both the view and
    // this frame must announce the change, or the list would keep its old height.
    m_view->updateGeometry();
    updateGeometry();
    // Sent at each refresh, even when the count has not changed.
    emit rowCountChanged(count);
}

int ListTable::rowAt(int viewRow) const
{
    return m_sorted->mapToSource(m_sorted->index(viewRow, 0)).row();
}

void ListTable::scrollToRow(int row)
{
    // A row out of range is ignored. The index is converted to the proxy's, since the view does
    // not know the model's own indexes.
    if (m_model && row >= 0 && row < m_model->rowCount())
        m_view->scrollTo(m_sorted->mapFromSource(m_model->index(row, 0)));
}

QRect ListTable::rectOf(int row) const
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return {};
    // The rectangle is in the coordinates of the view's viewport, and follows both sorting and
    // scrolling.
    const QModelIndex shown = m_sorted->mapFromSource(m_model->index(row, 0));
    return m_view->visualRect(shown);
}

QList<QStringList> ListTable::exportRows() const
{
    // Reads through the proxy, so the lines come out in the order on screen, as displayed text.
    // The header is the first entry, even when there are no rows.
    QList<QStringList> rows;
    const int columns = m_sorted->columnCount();
    QStringList header;
    for (int column = 0; column < columns; ++column)
        header << m_sorted->headerData(column, Qt::Horizontal).toString();
    rows << header;
    for (int row = 0; row < m_sorted->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < columns; ++column)
            texts << m_sorted->index(row, column).data().toString();
        rows << texts;
    }
    return rows;
}

void ListTable::clicked(const QModelIndex& index, const QPoint& position)
{
    const int row = rowAt(index.row());
    if (!m_cards) {
        emit activated(row);
        return;
    }
    // The delegate needs the view's line and its rectangle to find the part hit, while the signals
    // below carry the model's row.
    switch (m_cards->partAt(index.row(), m_view->visualRect(index), position, m_view->font())) {
    case CardLinePart::menu:
        // The position is relative to the viewport and is converted to screen coordinates, which a
        // popup menu expects.
        emit menuRequested(row, m_view->viewport()->mapToGlobal(position));
        break;
    case CardLinePart::leadingLink:
        emit leadingLinkClicked(row);
        break;
    case CardLinePart::link:
        emit linkClicked(row);
        break;
    case CardLinePart::control:
        emit controlClicked(row);
        break;
    case CardLinePart::line:
        // The body of a card line answers only when the line is tappable, the same test as for the
        // hand cursor.
        if (m_cards->lineOf(index.row()).tappable)
            emit activated(row);
        break;
    case CardLinePart::none:
        break;
    }
}
