#pragma once

// The table model of a list screen over a watched query: one line per row the screen reads out
// of the query, one column per column the screen declares, read-only.
//
//   1. The lines follow the query: each time it has run (resultsChanged) they are read anew and
//      the model is reset, so views drop their rows and take the new ones at once.
//   2. A re-run that fails emits no resultsChanged (WatchedQuery reports it with `failed`): the
//      lines on view stay. A reader that throws on a re-run leaves them too; its failure goes on
//      to the query, which reports it the same way.
//   3. Headers and values are the columns' own: the screen translates the header text and
//      formats each value; alignment applies to the header (unless it has its own) and to every
//      cell of the column.
//   4. A view sorts a column by its `sortKey` (sortRole), or by the shown value without one; a
//      column may give its cells a tool tip.
//   5. reread() builds the lines again from the query's last rows without running it, for a
//      reader that also filters them (a search in memory, a chosen status).
//   6. In pages (the constructor with a window): the model follows a watched query of the list's
//      first lines only, one row more than it shows so that it knows whether more remain, and
//      the view asks for the next page (canFetchMore/fetchMore: scrolled to the end, or the last
//      line on screen). The wider window replaces the query and its new lines are inserted after
//      those on view; a change re-runs the window as it stands and resets the lines. A window
//      that cannot be built or read keeps the lines on view, stops the paging and is reported to
//      onFailed() like a failed re-run.
//
// `Row` is what a screen's reader builds from the query (a generated row, a value with its
// joins); with SqlRow the reader may be left out and the query's rows are taken as they are.

#include "core/database/sql_value.h"
#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <algorithm>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

template <typename Row>
struct WatchedColumn {
    // Shown as given: the screen translates it.
    QString header;
    // The text (or number) shown for a line.
    std::function<QVariant(const Row&)> display;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    // What the column is sorted by (an amount, a date); empty: the shown value.
    std::function<QVariant(const Row&)> sortKey;
    // The cell's tool tip (a long text cut in the cell); empty: none.
    std::function<QVariant(const Row&)> toolTip;
    // The header's own alignment; empty: the column's.
    std::optional<Qt::Alignment> headerAlignment;
};

// What does not depend on the row type: the columns' looks, the reset, the Qt model API.
class WatchedTableModelBase : public QAbstractTableModel
{
public:
    static constexpr int sortRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex& parent = {}) const final;
    int columnCount(const QModelIndex& parent = {}) const final;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const final;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const final;

    // Reads the lines again from the query's last rows (they may be filtered differently now);
    // does nothing once the query is gone. A throwing reader throws from here, the lines staying.
    void reread();
    // Called with the failure's text when a re-run of the query followed fails, or a wider window
    // cannot be read; none until set.
    void onFailed(std::function<void(const QString& failure)> handler) { m_onFailed = std::move(handler); }

protected:
    struct ColumnLook {
        QString header;
        Qt::Alignment alignment;
        Qt::Alignment headerAlignment;
    };

    // Follows `query` from now on; the derived constructor reads the first lines.
    WatchedTableModelBase(WatchedQuery& query, std::vector<ColumnLook> looks, QObject* parent);
    // Follows no query until follow().
    WatchedTableModelBase(std::vector<ColumnLook> looks, QObject* parent);

    // Null once the query is gone.
    const WatchedQuery* query() const { return m_query.data(); }
    // Follows `query` from now on, in place of the query followed until then.
    void follow(WatchedQuery& query);
    void reportFailure(const QString& failure) const;
    // Runs `replace` (which swaps the stored lines, and must not throw) inside a model reset.
    void resetLines(const std::function<void()>& replace);

    // Reads the lines again from query() (not null); may throw before changing anything.
    virtual void reload() = 0;
    virtual int lineCount() const = 0;
    virtual QVariant display(int line, int column) const = 0;
    virtual QVariant sortKey(int line, int column) const = 0;
    virtual QVariant toolTip(int line, int column) const = 0;

private:
    QPointer<WatchedQuery> m_query;
    QMetaObject::Connection m_followed;
    QMetaObject::Connection m_failures;
    std::vector<ColumnLook> m_looks;
    std::function<void(const QString&)> m_onFailed;
};

template <typename Row = SqlRow>
class WatchedTableModel final : public WatchedTableModelBase
{
public:
    using Reader = std::function<std::vector<Row>(const WatchedQuery&)>;

    // Reads the first lines at once (a throwing reader throws from here).
    WatchedTableModel(WatchedQuery& query, std::vector<WatchedColumn<Row>> columns, Reader read = {},
                      QObject* parent = nullptr)
        : WatchedTableModelBase(query, looksOf(columns), parent)
        , m_columns(std::move(columns))
        , m_read(readerOr(std::move(read)))
    {
        Q_ASSERT(m_read);
        reload();
    }

    // The watched query of the list's first `rows` rows, in the list's order (its statement with a
    // LIMIT), without a parent: the model takes it.
    using Window = std::function<WatchedQuery*(int rows)>;

    // Reads the list `pageRows` lines at a time (see 6.); the first page at once (a window that
    // cannot be built or read throws from here).
    WatchedTableModel(Window window, int pageRows, std::vector<WatchedColumn<Row>> columns, Reader read = {},
                      QObject* parent = nullptr)
        : WatchedTableModelBase(looksOf(columns), parent)
        , m_columns(std::move(columns))
        , m_read(readerOr(std::move(read)))
        , m_window(std::move(window))
        , m_pageRows(static_cast<std::size_t>(std::max(pageRows, 1)))
        , m_windowRows(m_pageRows)
    {
        Q_ASSERT(m_read && m_window);
        WatchedQuery* first = m_window(static_cast<int>(m_windowRows + 1));
        first->setParent(this);
        follow(*first);
        reload();
    }

    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && m_more; }

    void fetchMore(const QModelIndex& parent) override
    {
        if (parent.isValid() || !m_more)
            return;
        const std::size_t rows = m_windowRows + m_pageRows;
        std::unique_ptr<WatchedQuery> wider;
        std::vector<Row> fresh;
        try {
            wider.reset(m_window(static_cast<int>(rows + 1)));
            fresh = m_read(*wider);
        } catch (...) {
            // Called by the view from the event loop: the lines stay, the paging stops.
            m_more = false;
            reportFailure(failureText(std::current_exception()));
            return;
        }
        const WatchedQuery* narrower = query();
        wider->setParent(this);
        follow(*wider.release());
        delete narrower;
        m_windowRows = rows;
        const bool more = keepWindow(fresh);
        const std::size_t before = m_lines.size();
        if (fresh.size() < before) {
            // Lines went meanwhile: the window is read anew.
            resetLines([&] {
                m_lines.swap(fresh);
                m_more = more;
            });
            return;
        }
        if (fresh.size() > before) {
            beginInsertRows({}, static_cast<int>(before), static_cast<int>(fresh.size()) - 1);
            m_lines.swap(fresh);
            m_more = more;
            endInsertRows();
        } else {
            m_lines.swap(fresh);
            m_more = more;
        }
        // The lines already on view may have changed with the new read.
        if (before > 0)
            emit dataChanged(index(0, 0), index(static_cast<int>(before) - 1, columnCount() - 1));
    }

    // The lines on view, in the query's order.
    const std::vector<Row>& lines() const { return m_lines; }
    const Row& lineAt(int line) const { return m_lines.at(static_cast<std::size_t>(line)); }

private:
    // `read`, or with SqlRow and none given, the query's rows as they are.
    static Reader readerOr(Reader read)
    {
        if constexpr (std::is_same_v<Row, SqlRow>) {
            if (!read)
                return [](const WatchedQuery& watched) { return watched.rows(); };
        }
        return read;
    }

    static std::vector<ColumnLook> looksOf(const std::vector<WatchedColumn<Row>>& columns)
    {
        std::vector<ColumnLook> looks;
        looks.reserve(columns.size());
        for (const WatchedColumn<Row>& column : columns)
            looks.push_back({ column.header, column.alignment, column.headerAlignment.value_or(column.alignment) });
        return looks;
    }

    void reload() override
    {
        std::vector<Row> fresh = m_read(*query());
        const bool more = keepWindow(fresh);
        resetLines([&] {
            m_lines.swap(fresh);
            m_more = more;
        });
    }

    // In pages, cuts `lines` to the window; whether lines were cut.
    bool keepWindow(std::vector<Row>& lines) const
    {
        if (!m_window || lines.size() <= m_windowRows)
            return false;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(m_windowRows), lines.end());
        return true;
    }

    int lineCount() const override { return static_cast<int>(m_lines.size()); }

    QVariant display(int line, int column) const override
    {
        return m_columns.at(static_cast<std::size_t>(column)).display(lineAt(line));
    }

    QVariant sortKey(int line, int column) const override
    {
        const WatchedColumn<Row>& declared = m_columns.at(static_cast<std::size_t>(column));
        return declared.sortKey ? declared.sortKey(lineAt(line)) : declared.display(lineAt(line));
    }

    QVariant toolTip(int line, int column) const override
    {
        const WatchedColumn<Row>& declared = m_columns.at(static_cast<std::size_t>(column));
        return declared.toolTip ? declared.toolTip(lineAt(line)) : QVariant();
    }

    std::vector<WatchedColumn<Row>> m_columns;
    Reader m_read;
    std::vector<Row> m_lines;
    // In pages only: the window, the lines a page adds, the lines the window shows, and whether
    // its last read found a row past them.
    Window m_window;
    std::size_t m_pageRows = 0;
    std::size_t m_windowRows = 0;
    bool m_more = false;
};

// The lines of `model`, in order; none while the screen has no model (a failure shown).
template <typename Row>
const std::vector<Row>& linesOf(const WatchedTableModel<Row>* model)
{
    static const std::vector<Row> none;
    return model ? model->lines() : none;
}

// The first line of `model` that `matches`; null when none does.
template <typename Row, typename Matches>
const Row* lineWhere(const WatchedTableModel<Row>* model, Matches matches)
{
    for (const Row& line : linesOf(model)) {
        if (matches(line))
            return &line;
    }
    return nullptr;
}
