#pragma once

// How two computers that write apart end alike, for every place of the schema where they could
// not: each unique key of a synchronised table (declared key, unique column or unique index),
// each stored total, and each one-time change. One declaration each, with its reason; the
// schema's own declarations are checked against this list (a new key, total or change without
// a policy fails the build's tests).
//
// The ways to end alike:
//   mergedByRule          a rule of the applier merges the two rows (named by `rule`);
//   uniqueByConstruction  two computers never make the same key (it holds the computer's code,
//                         or a row made with it);
//   stableId              the row's id is derived from its key or from the change that writes
//                         it (`rule` says from what), so two computers make one row; what differs
//                         beyond the circumstances of its writing is a conflict « Comparer »
//                         settles (one_time_rows.h);
//   recountedFromLedger   a total every computer recounts from its ledger (ledger_totals.h);
//   writtenWithItsRows    written once with the rows it sums, by the one change that makes
//                         them, never added to apart;
//   keptWithNotice        both rows stand on every computer, for each promised something to
//                         someone (two bookings of one slot, two open work orders of one
//                         vehicle): the rule named by `rule` tells the person on every computer
//                         that holds both which ones meet and that one must be moved or closed;
//                         the notice closes itself once they no longer meet.

#include <vector>

enum class MergePolicy {
    mergedByRule,
    uniqueByConstruction,
    stableId,
    recountedFromLedger,
    writtenWithItsRows,
    keptWithNotice,
};

// The rules of the applier, by their stable names.
namespace merge_rules {
inline constexpr char keyMerges[] = "KeyMerges";
inline constexpr char openOrderMerge[] = "OpenOrderMerge";
inline constexpr char ledgerTotals[] = "LedgerTotalsToRecount";
inline constexpr char returnTakeBack[] = "ReturnTakeBack";
inline constexpr char billTakeBack[] = "BillTakeBack";
inline constexpr char completionTakeBack[] = "CompletionTakeBack";
inline constexpr char kitchenSends[] = "KitchenSends";
inline constexpr char oneTimeChange[] = "OneTimeChange";
inline constexpr char bookingClashes[] = "BookingClashes";
inline constexpr char openWorkOrders[] = "OpenWorkOrders";
inline constexpr char closedSessions[] = "closed_sessions";
} // namespace merge_rules

// Every rule name above.
const std::vector<const char*>& mergeRuleNames();

struct KeyPolicy {
    const char* table;
    const char* columns;  // as declared, comma-separated without blanks
    MergePolicy policy;
    const char* rule;     // the rule's name, or how the id or key is made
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
    const char* change;  // the one-time change's stable name
    MergePolicy policy;
    const char* rule;
    const char* reason;
};

// Every unique key of every synchronised table.
const std::vector<KeyPolicy>& keyPolicies();
// Every stored total of every synchronised table.
const std::vector<TotalPolicy>& totalPolicies();
// Every one-time change.
const std::vector<ChangePolicy>& changePolicies();
