#pragma once

// A cash session closed on one computer stays closed, with the figures it was closed with, on
// every computer and whichever version a person keeps: its close (status, moment, expected cash,
// count and difference) is no choice while one version alone reached it, and the choice writes
// the closing version's figures again above both versions, so that they reach every computer.
// A pulled version of the session that has not reached its close (the account's copy of another
// computer's version after a refused push) leaves those figures as they are here, and this
// computer sends its close again above that version, so that it reaches every computer without a
// person having to choose what no choice undoes.
//
// A closed session's figures never change after its close. Its expected cash is what its till
// counted in: the opening float and the movements it held when it closed, every computer reading
// it from the closing computer's row (ledger_totals.h recounts a session only while it is open).
// A movement that reaches the session afterwards (pulled from a computer that still knew it open,
// moved there by a choice, a copy taken after a refused push) stays on record under that session,
// beside its close and out of its figures. Whenever the session's movements then add up to other
// than its closed expected cash, the person is told on this computer, once per figure: a notice
// about the movement that came late, naming the session and the amount; or, when the session
// reached its close over movements this computer holds and its till did not count, a notice about
// the session naming the amount they add up to. A movement that the till counted and that comes
// after its close (a page that split them) brings the two figures together again: it tells
// nothing, and what was told of another figure closes itself.

#include "core/synchronization/rules/sync_rule.h"
#include "core/utils/clock.h"

#include <QHash>
#include <QSet>

class ClosedSessions final : public SyncRule
{
public:
    ClosedSessions(AppDatabase& database, SystemClock clock);

    const char* name() const override { return "closed_sessions"; }
    bool concerns(const Table& table) const override;
    void preparePage(PulledPage& page) override;
    // A pulled version of a session closed here that is not closed keeps this computer's close.
    RowStep beforeWrite(PulledPage& page, PulledRow& row) override;
    // Notes a movement written into a session closed here, and a session that reaches its close.
    void afterWrite(PulledPage& page, PulledRow& row) override;
    // Tells what the page brought beside a closed session's figures.
    void finishPage(PulledPage& page) override;
    // The close is the state that one version alone reached.
    std::optional<ReachedState> reachedState(const QString& table, const ColumnValues& local,
                                             const ColumnValues& remote) const override;
    // A movement a choice moved into a session closed here is told as a pulled one.
    void afterChoice(const Table& table, const SqlRow* before, const SqlRow& after) override;

private:
    // Tells, once, what lies beside the closed session `sessionId`: about each of `movements`
    // (those that reached it late), or about the session when none did.
    void tellBeside(const QString& sessionId, const QSet<QString>& movements);

    AppDatabase& m_database;
    SystemClock m_clock;
    QHash<QString, QSet<QString>> m_reached;  // closed sessions the page touched → movements that reached them
    QSet<QString> m_resent;                   // the sessions whose close this computer sends again
};
