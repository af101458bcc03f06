#pragma once

// Goods moving from one shop of the organisation to another, in two steps. `send` takes them
// out of the sending shop's default warehouse at once and records the transfer "in_transit";
// `receive`, in the receiving shop (on its own computer once synchronisation brought the
// transfer, or here after switching shops), matches each line to a product of that shop or
// copies the product there, books the goods into the destination warehouse and marks the
// transfer "received". No other transition exists.
//
// Contract
//   - A transfer knows no shop directly: its shops are those of its two warehouses.
//   - Every check runs before the first write; each operation is one transaction, so a transfer
//     is written with all its lines and movements or not at all, and a receipt books every line
//     and the new status or nothing. Rows are queued for synchronisation ("stock_transfer",
//     "stock_transfer_item"; movements by InventoryService, copied products as "product").
//   - A row that should exist and is missing on this computer (not yet synchronised) fails as an
//     unexpected error (std::runtime_error), with nothing written.
//   - Received on two computers apart, the goods come in once: the reception's rows take ids
//     derived from the transfer, and a product copied for a line one named by the receiving shop
//     and the product's reference (else barcode, else name), the same whichever computer copies
//     it, including one that copied it for an earlier transfer the other has not seen yet.
//   - No audit entry; lots are never touched by transfer movements.

#include "features/inventory/data/inventory_service.h"

#include "core/database/app_database.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/tracked_writes.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

struct AppSession;

namespace TransferStatus {
inline const QString inTransit = QStringLiteral("in_transit");
inline const QString received = QStringLiteral("received");
}

struct ShopTransferLine {
    QString productId;
    QString productName;
    qint64 quantity = 0;  // thousandths
    bool operator==(const ShopTransferLine&) const = default;
};

// One transfer as a shop's history shows it. A shop whose warehouse or row is not on this
// computer is named "—"; `toEstablishmentId` is then empty.
struct ShopTransfer {
    QString id;
    QDateTime transferDate;
    QString status;
    QString fromShopName;
    QString toShopName;
    QString toEstablishmentId;
    std::vector<ShopTransferLine> lines;
};

// Product id (of the sending shop) → quantity to send, in thousandths.
using TransferQuantities = std::map<QString, qint64>;

class ShopTransferService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit ShopTransferService(AppDatabase& database, SystemClock clock = {});

    // Sends the quantities above zero (others are dropped) from the session's shop to `toShopId`
    // and returns the new transfer's id. Refuses, writing nothing:
    //   - without "inventory.create": PermissionDeniedException;
    //   - `toShopId` the session's shop: ValidationException "Choisissez une autre boutique.";
    //   - no quantity above zero: ValidationException "Ajoutez au moins un article.";
    //   - a receiving shop missing or of another organisation (inactive or deleted is fine):
    //     BusinessException "Boutique de destination introuvable.";
    //   - a product that is not the session's shop's live product: "Produit introuvable.";
    //   - either shop without an active warehouse: "La boutique n'a aucun entrepôt actif.";
    //   - a line above the stock of the source (default) warehouse alone:
    //     "Stock insuffisant pour « {a} » : {b} disponible(s).".
    QString send(const AppSession& session, const TransferQuantities& quantities, const QString& toShopId);

    // Receives the transfer in the session's shop, at the sending shop's purchase prices.
    // Refuses, writing nothing:
    //   - without "inventory.create": PermissionDeniedException;
    //   - a transfer no longer in transit: BusinessException "Ce transfert a déjà été réceptionné.";
    //   - a destination warehouse of another shop: "Ce transfert n'est pas destiné à cette boutique.".
    void receive(const AppSession& session, const QString& transferId);

    // The transfers that `shopId` sent or is to receive (in transit or received, not deleted),
    // newest first; at most the 100 newest touching its warehouses are read, and those between
    // two warehouses of one shop are left out.
    std::vector<ShopTransfer> transfers(const QString& shopId);

    // The product of `shopId` standing for `product`: itself when it is that shop's; else among
    // the shop's live products the first with the same barcode, else the same SKU, else the same
    // name (each compared trimmed and case-blind, a blank local value never matching); none when
    // nothing matches.
    std::optional<Product> localProductFor(const Product& product, const QString& shopId);

    // The shop's active, not deleted warehouse marked default, else the first such by code;
    // BusinessException "La boutique n'a aucun entrepôt actif." when there is none.
    Warehouse defaultWarehouse(const QString& shopId);

private:
    std::vector<Product> liveProductsOf(const QString& shopId);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    InventoryService m_inventory;
};
