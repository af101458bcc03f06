#pragma once

// A document that travels as several rows (a return: the return, its lines, its refund payment
// and the payment's link to the sale, its cash transaction and its stock movements) is written
// whole or refused whole. A pulled return line beyond what is left of its sale line here (the
// same unit returned on two computers) refuses its whole return: neither its refund nor its
// stock comes in, so the unit is paid back once. The return becomes one conflict with its
// reason; every other row of it a conflict depending on it, written again with it when it is
// settled.

#include "core/synchronization/remote_change.h"

#include <QString>

#include <vector>

class AppDatabase;
class SyncApplier;

struct RefusedDocument {
    size_t lead = 0;               // the document's own row in the page
    std::vector<size_t> members;   // its other rows in the page
    QString reason;
};

// The documents of the page that break a rule here; empty for a page without return lines.
std::vector<RefusedDocument> refusedDocuments(AppDatabase& database, SyncApplier& applier,
                                              const std::vector<RemoteChange>& changes);
