#pragma once

// The audit journal: the organisation's newest audit rows, newest first, read-only, with the
// date, the author, the action and the kind of record. It follows the database, so a new row
// shows at the top while the screen is open; the authors' names are read once per opening.
// The whole screen is built again for the new session when the session changes.

#include <QHash>
#include <QWidget>

class AppContext;
class PageScaffold;
class QLabel;
class QTableWidget;
class QVBoxLayout;
class WatchedQuery;

class AuditPage final : public QWidget
{
    Q_OBJECT

public:
    explicit AuditPage(AppContext& context, QWidget* parent = nullptr);

    // The journal's table; null when a failure is shown in its place.
    QTableWidget* table() const { return m_table; }
    // The failure shown in place of the table, or "".
    QString failureMessage() const;

private:
    void rebuild();
    void showRows();

    AppContext& m_context;
    QVBoxLayout* m_layout;
    PageScaffold* m_scaffold = nullptr;
    QLabel* m_failure = nullptr;
    QTableWidget* m_table = nullptr;
    WatchedQuery* m_query = nullptr;
    QHash<QString, QString> m_userNames;
};
