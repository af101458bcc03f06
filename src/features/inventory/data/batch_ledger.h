#pragma once

// The bridge from the stock ledger to the lots of lot-tracked products.
//
// Contract
//   - `record` is called by InventoryService::applyMovement for every movement, inside the
//     caller's transaction, after the movement row is written and before the balance cache
//     moves: the cache it reads still holds the stock as it stood before the movement.
//   - Outgoing quantities leave the usable lots earliest expiry first (then oldest lot first),
//     then the stock attached to no lot; a sale that only expired or blocked lots could serve
//     is refused, any other outgoing type takes those lots too. Incoming cancellations and
//     returns put back, earliest expiry first, what movements of the same reference took out
//     and is still net out, so a repeated reversal restores nothing. A customer return puts
//     back into the lots its sale line took (found by the line's id, which the sale's and the
//     returns' movements carry as notes), net of the line's earlier returns: a returned box of an
//     expired or blocked lot stays in that lot and is never sold without the lot's controls.
//   - Writes only lot movements and lot quantities, through TrackedWrites; no audit entry. A
//     refusal may come after some lots were moved: the caller's rollback drops them.

#include "core/database/app_database.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/database/tracked_writes.h"
#include "core/utils/clock.h"

#include <QString>

#include <optional>
#include <vector>

struct AppSession;

class BatchLedger final
{
public:
    // The database is borrowed and must outlive the ledger.
    explicit BatchLedger(AppDatabase& database, SystemClock clock = {});

    // Consumes or restores lots for `movement`. With `batchId` the whole outgoing quantity
    // leaves that lot whatever its status or expiry, and the product is not looked up.
    // Refuses with:
    //   - the lot belongs to another product: ValidationException "Ce lot ne correspond pas au produit.";
    //   - the lot holds less: BusinessException "Lot {a} : {b} restant(s) seulement.";
    //   - a sale short of usable lots and free stock while unusable lots remain: BusinessException
    //     "« {a} » : les lots restants sont périmés ou bloqués ({b}). Retirez-les du stock."
    void record(const AppSession& session, const StockMovement& movement, const std::optional<QString>& batchId = {});

    // The product's stock (every warehouse and variant) minus what its live lots hold, whatever
    // their status or expiry; may be negative.
    qint64 unbatched(const QString& productId);
    // What a sale of the product can take now, as `record` takes it: its usable lots (active,
    // expiry today or later), then the stock attached to no lot when there is some. Recalled,
    // blocked and expired lots are not counted.
    qint64 deliverable(const QString& productId);
    // The same from the product's figures, for a list that reads them for many products at once:
    // its stock held in no lot (`unbatched`) and the quantity of its usable lots.
    static qint64 deliverable(qint64 unbatched, qint64 inUsableLots);
    // A lot a sale takes from: active and not yet expired on `today` (a day text).
    static bool usable(const PharmacyBatch& lot, const QString& today);
    // True when a live pharmacy product row marks the product as followed lot by lot.
    bool isTracked(const QString& productId);
    // What the lot holds by its ledger (its lot movements in less out), never below 0: the
    // quantity every write of the lot stores, here as on a computer that pulls the movements, so
    // that two computers that emptied one lot at once store the same figure afterwards.
    qint64 heldByLedger(const QString& batchId);

private:
    void consume(const AppSession& session, const StockMovement& movement, const std::optional<QString>& batchId);
    void restore(const AppSession& session, const StockMovement& movement);
    // The lots the reversed movements took, net of what was put back: rows (id, net), earliest
    // expiry first.
    SqlRows consumedBy(const StockMovement& movement);
    void move(const AppSession& session, const PharmacyBatch& batch, const StockMovement& movement, qint64 into,
              qint64 out);
    // The product's live lots holding stock, earliest expiry first, then oldest first.
    std::vector<PharmacyBatch> batches(const QString& productId);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
};
