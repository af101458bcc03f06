#pragma once

// What an open conflict tells the person, from what its writer stored with it:
//   changedTwice  a change the account refused because the row changed elsewhere: the other
//                 computer's version is applied, « Comparer » keeps this one's field by field;
//   notice        a document this computer took back (a return, a bill, a completion made on two
//                 computers): the sentence it stored says what was undone and what to do (give
//                 money back, justify a cash gap); nothing to compare, « Vu » dismisses it;
//   keptPair      a pulled row kept beside one it clashes with (two open sessions of a cashier):
//                 the sentence says which, and closing one settles it;
//   refusedHere   a pulled change this computer could not write: the sentence says why; while
//                 the two computers hold other versions, « Comparer » alone settles it (« Vu »
//                 would leave them apart, ConflictResolver::seenKeepsAlike).

#include "core/database/generated/sync_tables.h"

#include <QString>

struct ConflictWords {
    enum class Kind { changedTwice, notice, keptPair, refusedHere };
    Kind kind = Kind::changedTwice;
    QString reason;  // the stored sentence; empty for changedTwice
    QString advice;  // what the person does about it
};
// `seenKeepsAlike`: whether « Vu » is offered on it (ConflictResolver::seenKeepsAlike).
ConflictWords conflictWords(const SyncConflict& conflict, bool seenKeepsAlike);

// The line under a conflict's name: its time, then the stored sentence and the advice (or the
// sentence of a row changed on two computers).
QString conflictSummary(const SyncConflict& conflict, bool seenKeepsAlike);
