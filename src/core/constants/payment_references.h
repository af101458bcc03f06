#pragma once

// The references a payment carries that name what it settles, where the program recognises such
// a payment afterwards by that reference: one spelling, written by the service that makes the
// payment and read by whatever looks for it.

#include <QString>

namespace PaymentReferences {

// The refund of a cancelled sale: this prefix and the sale's invoice number ("REMB FAC-…").
inline constexpr char saleRefundPrefix[] = "REMB ";

inline QString saleRefund(const QString& invoiceNumber)
{
    return QLatin1String(saleRefundPrefix) + invoiceNumber;
}

} // namespace PaymentReferences
