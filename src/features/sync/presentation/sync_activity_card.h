#pragma once

// The activity card of the synchronisation screen: two tabs over watched lists that follow their
// tables (a push, a pull, a local write, a resolution), with no action of the screen.
//   "File d'envoi"   the newest queue rows: an icon by operation, "<table> « <row> » —
//                    <operation>" (the row by what a person knows it by, SyncRowNames), the
//                    time and the row's error, and its status chip;
//   "Conflits"       "Conflits (n)" while n conflicts are open: one tile per conflict, named
//                    like a queue row, with the sentence its writer stored and what to do
//                    (conflict_words.h); "Vu" closing it on the other computer's version
//                    where that leaves both computers alike (ConflictResolver::seenKeepsAlike),
//                    "Comparer" asking for the field-by-field dialog (compareRequested).

#include "core/database/generated/sync_tables.h"
#include "shared/widgets/card_line.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>

class AppDatabase;
class ConflictResolver;
class SyncRowNames;
class ListTable;
class QTabWidget;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

class SyncActivityCard final : public QWidget
{
    Q_OBJECT

public:
    // `signedInUser` gives the id written by "Vu" ("" when nobody is signed in).
    SyncActivityCard(AppDatabase& database, std::function<QString()> signedInUser, QWidget* parent = nullptr);
    ~SyncActivityCard() override;

    QTabWidget* tabs() const { return m_tabs; }
    ListTable* queueList() const { return m_queueList; }
    ListTable* conflictList() const { return m_conflictList; }
    const std::vector<SyncQueueData>& queueRows() const;
    const std::vector<SyncConflict>& conflicts() const;
    CardLine queueLineOf(int row) const;
    CardLine conflictLineOf(int row) const;

    // The lines a tile's sentence starts with, before the list knows its width; each tile then
    // grows to its whole sentence.
    static constexpr int conflictDetailsLines = 5;

    // Whether « Comparer » is offered: a row changed on two computers, or a change refused here;
    // a notice (a take-back) or a pair kept on both computers has « Vu » alone.
    static bool offersComparison(const SyncConflict& conflict);
    // Whether « Vu » is offered: where it leaves both computers holding the same row.
    bool offersSeen(const SyncConflict& conflict) const;

    // "Vu" on the conflict listed at `row`; refused with a notice where it is not offered.
    void markSeen(int row);

    // The line of a queue row and of an open conflict.
    CardLine queueLine(const SyncQueueData& row) const;
    CardLine conflictLine(const SyncConflict& conflict) const;

signals:
    // "Comparer" on a listed conflict.
    void compareRequested(const SyncConflict& conflict);
    // The queue's list was read again after a committed write to the queue.
    void queueChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateConflictTitle();
    // Sets each conflict tile's height to its sentence's lines.
    void fitConflictLines();
    // `text` broken into the tile's lines at the width the list leaves it.
    QString wrappedDetails(const QString& text, const CardLine& line) const;

    AppDatabase& m_database;
    std::function<QString()> m_signedInUser;
    QTabWidget* m_tabs;
    WatchedQuery* m_queueQuery;
    WatchedQuery* m_conflictQuery;
    WatchedTableModel<SyncQueueData>* m_queueModel;
    WatchedTableModel<SyncConflict>* m_conflictModel;
    ListTable* m_queueList;
    ListTable* m_conflictList;
    std::unique_ptr<SyncRowNames> m_names;
    std::unique_ptr<ConflictResolver> m_resolver;  // asked whether « Vu » is offered
    // Its answers by conflict id, asked again once either list is read again (every line is
    // drawn often; what it reads changes with a pull, which writes both lists).
    mutable QHash<QString, bool> m_seenOffered;
    int m_fittedWidth = -1;
};
