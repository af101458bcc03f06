/*
 * Derives what may still be received, returned, paid or refunded from the quantities and amounts
 * of a purchase, without changing it.
 */
#include "features/purchases/domain/purchase_values.h"

bool canReceive(const Purchase& purchase)
{
    return purchase.status == PurchaseStatus::ordered || purchase.status == PurchaseStatus::partiallyReceived;
}

qint64 remainingToReceive(const PurchaseItem& item)
{
    return item.quantityOrdered - item.quantityReceived;
}

qint64 returnable(const PurchaseItem& item)
{
    return item.quantityReceived - item.quantityReturned;
}

qint64 balanceDue(const Purchase& purchase)
{
    return purchase.receivedAmount - purchase.returnedAmount - purchase.paidAmount;
}

qint64 payableRemainder(const Purchase& purchase)
{
    return purchase.totalAmount - purchase.returnedAmount - purchase.paidAmount;
}

qint64 refundable(const Purchase& purchase)
{
    const qint64 balance = balanceDue(purchase);
    // Received 10000, returned 4000 and paid 10000 give a balance of -4000, so 4000 is refundable;
    // a balance of zero or more gives 0.
    if (balance < 0 && purchase.status != PurchaseStatus::cancelled)
        return -balance;
    return 0;
}
