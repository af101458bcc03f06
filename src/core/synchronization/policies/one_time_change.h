#pragma once

// A change that happens once to one thing: a sale cancelled, a month's pay paid, a transfer
// received. Two computers apart may each make it; both must end with one set of its rows (one
// restock, one refund, one payslip). So the rows it writes take ids derived from what it acts on
// and the change's name: while a OneTimeChange is alive on this thread, every id the program asks
// for (newId) is the next of that change's own sequence, the same on every computer that makes
// the change over the same rows. The second computer to send its rows meets rows the account
// already holds under the same ids; OneTimeRows::madeTwice tells that apart from a true conflict
// (the rows differ only in when, where and by whom they were written) and the account's copy
// stands on both.
//
// The sequence holds only if both computers ask for ids alike: a row the change makes only when
// this computer lacks it (a product looked up by its code and made when missing) takes an id
// named by its key (keyed_id.h), and what must differ between computers (a tag of its own) a
// freshId; drawn from the change, either would shift every id after it on one computer alone,
// and the two would write the change's rows twice under different ids.
//
// Nested changes (a quote invoiced through a checkout) take their ids from the innermost one;
// the outer sequence goes on where it was once the inner change ends. The ids of queued changes
// are never taken from a change (freshId).

#include "core/utils/ids.h"

#include <QString>

#include <vector>

// One of the system's one-time changes. Each is declared once, as a constant at namespace scope
// beside the service operation that makes it; declaring it adds it to oneTimeChanges(), so that
// a change the program can make is never missing from the list its policies are checked against.
struct OneTimeChangeKind {
    OneTimeChangeKind(const char* changeName, const char* changeSubject, const char* changeWrites);
    OneTimeChangeKind(const OneTimeChangeKind&) = delete;
    OneTimeChangeKind& operator=(const OneTimeChangeKind&) = delete;

    const char* name;     // stable: part of every id the change writes
    const char* subject;  // what it acts on, whose id seeds the ids
    const char* writes;   // the rows it writes
};

// Every one-time change the program declares, each with its subject and what it writes, in no
// particular order.
const std::vector<const OneTimeChangeKind*>& oneTimeChanges();

class OneTimeChange final : private IdSource
{
public:
    // From here to the end of the object's life, this thread's ids are those of `kind` made on
    // `subjectId` (a non-empty id).
    OneTimeChange(const OneTimeChangeKind& kind, const QString& subjectId);
    ~OneTimeChange() override;
    OneTimeChange(const OneTimeChange&) = delete;
    OneTimeChange& operator=(const OneTimeChange&) = delete;

    // The `index`th id (from 0) that `kind` made on `subjectId` writes.
    static QString idOf(const OneTimeChangeKind& kind, const QString& subjectId, int index);

private:
    QString next() override;

    const OneTimeChangeKind& m_kind;
    QString m_subject;
    int m_count = 0;
    IdSource* m_outer;
};
