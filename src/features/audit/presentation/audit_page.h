#pragma once

// The audit journal: the organisation's newest audit rows, newest first, read-only, with the
// date, the author, the action and the kind of record. It follows the database, so a new row
// shows at the top while the screen is open; the authors' names are read once per opening.
// The whole screen is built again for the new session when the session changes.

#include <QHash>
#include <memory>
#include <QWidget>

class AppContext;
class ListTable;
class PageScaffold;
class QLabel;
class QTableView;
class QVBoxLayout;
class WatchedQuery;

class AuditPage final : public QWidget
{
    Q_OBJECT

public:
    explicit AuditPage(AppContext& context, QWidget* parent = nullptr);

    // The journal's table (a view over the rows); null when a failure is shown in its place.
    QTableView* table() const;
    // The failure shown in place of the table, or "".
    QString failureMessage() const;

private:
    void rebuild();

    AppContext& m_context;
    QVBoxLayout* m_layout;
    PageScaffold* m_scaffold = nullptr;
    QLabel* m_failure = nullptr;
    ListTable* m_list = nullptr;
    WatchedQuery* m_query = nullptr;
    // Shared with the author column's cells, which outlive a rebuild until their model goes.
    std::shared_ptr<QHash<QString, QString>> m_userNames;
};
