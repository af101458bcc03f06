#pragma once

// Whether a lot's ledger says what the lot holds: it does once it records a receipt or an
// assignment (every lot this program makes starts with one). A lot without (written before its
// ledger was kept) moves its stored quantity as written, and BatchLedger::heldByLedger is not its
// figure.

#include <QString>

class AppDatabase;

// True when the ledger of lot `batchId` holds a receipt or an assignment other than the lot
// movement `besides` (one just written, whose effect the caller adds itself).
bool lotLedgerHasReceipt(AppDatabase& database, const QString& batchId, const QString& besides = {});
