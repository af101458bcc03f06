#pragma once

// The vocabulary of the stock ledger: every `movement_type` and `reference_type` a caller of
// InventoryService::applyMovement may write, and the French label of each movement type.
//
// Which caller writes which pair (direction, reference, unit cost, notes, allowNegative):
//   initial          in   product (creation with an opening stock) | manual (manual entry)
//   purchase         in   purchase (receipt) | pharmacy_batch (lot receipt; the lot is credited by
//                         that caller, not by the lot ledger)
//   sale             out  sale (checkout; a composite line's components pass allowNegative)
//   sale_cancel      in   sale (one per "sale" movement reversed, with its variant and cost)
//   return_in        in   sale_return (customer return of a restocked line)
//   return_out       out  purchase (goods returned to the supplier)
//   loss             out  manual (loss or breakage) | pharmacy_batch (destruction, with batchId)
//   adjustment       both stock_adjustment (stock count, allowNegative)
//   transfer_out     out  stock_transfer (sent to another shop)
//   transfer_in      in   stock_transfer (received from another shop)
//   workshop_out     out  work_order (parts issued)
//   workshop_return  in   work_order (parts given back)
//   production_out   out  production_order (materials consumed)
//   production_in    in   production_order (output)

#include <QString>

#include <utility>
#include <vector>

namespace MovementType {
inline const QString initial = QStringLiteral("initial");
inline const QString purchase = QStringLiteral("purchase");
inline const QString sale = QStringLiteral("sale");
inline const QString saleCancel = QStringLiteral("sale_cancel");
inline const QString returnIn = QStringLiteral("return_in");
inline const QString returnOut = QStringLiteral("return_out");
inline const QString loss = QStringLiteral("loss");
inline const QString adjustment = QStringLiteral("adjustment");
inline const QString transferOut = QStringLiteral("transfer_out");
inline const QString transferIn = QStringLiteral("transfer_in");
inline const QString workshopOut = QStringLiteral("workshop_out");
inline const QString workshopReturn = QStringLiteral("workshop_return");
inline const QString productionOut = QStringLiteral("production_out");
inline const QString productionIn = QStringLiteral("production_in");

// Outgoing types that take their quantity out of a lot-tracked product's lots.
bool consumesLots(const QString& movementType);
// Incoming types that put back what movements of the same reference took out of lots.
bool restoresLots(const QString& movementType);
} // namespace MovementType

namespace ReferenceType {
inline const QString product = QStringLiteral("product");
inline const QString manual = QStringLiteral("manual");
inline const QString purchase = QStringLiteral("purchase");
inline const QString pharmacyBatch = QStringLiteral("pharmacy_batch");
inline const QString sale = QStringLiteral("sale");
inline const QString saleReturn = QStringLiteral("sale_return");
inline const QString stockAdjustment = QStringLiteral("stock_adjustment");
inline const QString stockTransfer = QStringLiteral("stock_transfer");
inline const QString workOrder = QStringLiteral("work_order");
inline const QString productionOrder = QStringLiteral("production_order");
} // namespace ReferenceType

// The fourteen movement types with their labels, in ledger order. The labels are shown as
// written in both interface languages (movements list, stock report, narcotics register).
const std::vector<std::pair<QString, QString>>& movementTypeLabels();
// The label of `movementType`; an unknown code is shown as the code itself.
QString movementTypeLabel(const QString& movementType);
