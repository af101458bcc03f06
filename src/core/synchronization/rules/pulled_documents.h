#pragma once

// A document that travels as several rows is written whole or refused whole:
//   a return   the return, its lines, its refund payment and that payment's link to the sale,
//              its cash transaction and its stock movements (the links in pulled_documents.cpp).
// The same unit returned on two computers is settled first by the rule of return_take_back.h, alike
// on every computer; a pulled return line still beyond what is left of its sale line here (counting
// the returns that stand) refuses its whole return: neither its refund nor its stock comes in. The
// document becomes one conflict with its reason (on its return); every other row of it a conflict
// depending on that one with the same reason, written again with it when it is settled and closed
// with it by « Vu ».

#include "core/synchronization/remote_change.h"

#include <QSet>
#include <QString>

#include <vector>

class AppDatabase;
class SyncedTables;

struct RefusedDocument {
    size_t lead = 0;              // the document's own row in the page
    std::vector<size_t> members;  // its other rows in the page
    QString reason;
};

// The documents of the page that break a rule here; empty, after a glance at the entity names,
// for a page without return lines. The returns of `settled` are already decided (taken back by
// the rule of return_take_back.h) and stored as they end, never refused.
std::vector<RefusedDocument> refusedDocuments(AppDatabase& database, SyncedTables& tables,
                                              const std::vector<RemoteChange>& changes, const QSet<QString>& settled = {});
