#pragma once

// A production order's completion travels as one document: the order, its material lines and
// its stock movements (the materials out, the product in). A pulled completion of an order
// already completed here is refused whole: none of its movements come in, so the stock holds one
// output and one consumption, and the order keeps the figures it was completed with here. It
// becomes one conflict on the order with its French reason, its other rows conflicts depending
// on that one, closed with it by « Vu ».

#include "core/synchronization/pulled_documents.h"

// The pulled completions of orders already completed here; empty, after a glance at the entity
// names, for a page without production movements.
std::vector<RefusedDocument> refusedCompletions(AppDatabase& database, SyncApplier& applier,
                                                const std::vector<RemoteChange>& changes);

// The documents of the page refused by any rule: the returns (those of `settled` already decided),
// then the completions.
std::vector<RefusedDocument> refusedPageDocuments(AppDatabase& database, SyncApplier& applier,
                                                  const std::vector<RemoteChange>& changes, const QSet<QString>& settled);
