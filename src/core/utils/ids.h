#pragma once

// Row ids: every row the system creates carries a 36-character lower-case UUID text, so that rows
// made offline on several computers of one organisation merge on the account server without
// renumbering. No other id form exists in the database.

#include <QString>

// A fresh, time-ordered id (UUID version 7): 48 bits of wall-clock milliseconds, then 74 random
// bits from the crypto library's cryptographic generator (drawn a block at a time into a reserve
// of the calling thread, each bit used once; the platform's secure source should it fail). Ids made in different milliseconds sort as text in
// creation order; within one millisecond their order is undefined. Stateless, never fails, safe on
// any thread.
QString newId();

// A fresh id as above whatever source is set on this thread: for what must never repeat on two
// computers, such as the id of a queued change.
QString freshId();

// The ids of one change that every computer makes alike: while a source is set on this thread,
// newId() takes its ids from it (core/synchronization/policies/one_time_change.h sets one for
// the length of such a change).
class IdSource
{
public:
    virtual ~IdSource() = default;
    virtual QString next() = 0;
};
// Sets the source of this thread's newId() (nullptr: fresh ids again); returns the one it replaces.
IdSource* setIdSource(IdSource* source);

// The id of a reference row (UUID version 5 in the URL namespace) computed from its kind
// ("activity", "module", "permission") and its code ("general_trade", "sales", "sales.create").
// Every computer and every version computes the same text for the same arguments.
QString stableId(const QString& kind, const QString& code);

// Whether `id` is derived from a name (UUID version 5: stableId, or a one-time change's ids), so
// that every computer that makes the row makes it under this id; not drawn at random.
bool isDerivedId(const QString& id);
