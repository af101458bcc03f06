#pragma once

// How two computers that write apart end alike, for every place of the schema where they could
// not: each unique key of a synchronised table (declared key, unique column or unique index),
// each stored total (a column its declaration marks `total`), each one-time change, and what
// else a synchronisation rule keeps alike. One declaration each, with its reason; the schema's
// own declarations and the rules' registry (rules/sync_rules.h) are checked against these lists:
// a new key, total or change without a policy, a policy naming no rule of the registry, or a
// rule of the registry that no policy names fails the build's tests.
//
// `rule` is the name of the registry's rule that acts (SyncRule::name()), for every way but the
// two where nothing ever meets (uniqueByConstruction, writtenWithItsRows), which name none ("").
//
// The ways to end alike:
//   mergedByRule          the rule merges the two rows, or what two persons typed, into one;
//   uniqueByConstruction  two computers never make the same key (it holds the computer's code,
//                         or a row made with it);
//   stableId              the row's id is derived from its key or from the change that writes
//                         it (the reason says from what), so two computers make one row; what
//                         differs beyond the circumstances of its writing is a conflict
//                         « Comparer » settles (one_time_rows.h);
//   recountedFromLedger   a total every computer recounts from its ledger (ledger_totals.h);
//   writtenWithItsRows    written once with the rows it sums, by the one change that makes
//                         them, never added to apart;
//   keptWithNotice        both rows stand on every computer, for each promised something to
//                         someone or moved goods or money (two bookings of one slot, two open
//                         work orders of one vehicle, two sales of one ticket): the rule tells
//                         the person on every computer that holds both what meets and what is
//                         to be done; the notice closes itself once they no longer meet;
//   decidedByRule         of two versions that meet, one stands on every computer, the rule
//                         choosing it from the rows themselves (the higher version, the billed
//                         one, the account's copy), never from which computer met the other
//                         first; the person is told when what yields was their work;
//   keptAsConflict        both rows are written, since each holds what a person did, and their
//                         meeting is a conflict on every computer that holds both, settled by a
//                         person and closed on every computer once the rows no longer meet;
//   refusedWhole          a document that breaks a rule once the others have settled what
//                         stands is written on no computer that holds what it breaks: none of
//                         its rows, one conflict with its reason for the person.

#include <vector>

enum class MergePolicy {
    mergedByRule,
    uniqueByConstruction,
    stableId,
    recountedFromLedger,
    writtenWithItsRows,
    keptWithNotice,
    decidedByRule,
    keptAsConflict,
    refusedWhole,
};

struct KeyPolicy {
    const char* table;
    const char* columns;  // as declared, comma-separated without blanks
    MergePolicy policy;
    const char* rule;     // the registry's rule, or "" (above)
    const char* reason;
};

struct TotalPolicy {
    const char* table;
    const char* column;
    MergePolicy policy;
    const char* rule;
    const char* reason;
};

struct ChangePolicy {
    const char* change;  // the one-time change's stable name, or the event a rule keeps once
    MergePolicy policy;
    const char* rule;
    const char* reason;
};

// What else a rule keeps alike, that is not a key, a total or a one-time change (the versions
// of a row, the money of a till, a reason typed, a rule no index holds).
struct RulePolicy {
    const char* rule;
    const char* keeps;  // what two computers end alike on
    MergePolicy policy;
    const char* reason;
};

// Every unique key of every synchronised table.
const std::vector<KeyPolicy>& keyPolicies();
// Every stored total of every synchronised table.
const std::vector<TotalPolicy>& totalPolicies();
// Every one-time change, and every event a rule keeps once.
const std::vector<ChangePolicy>& changePolicies();
// Every other thing a rule keeps alike.
const std::vector<RulePolicy>& rulePolicies();
