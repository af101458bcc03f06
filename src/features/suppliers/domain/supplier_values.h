#pragma once

// What the supplier form hands to the service, and one line of the supplier list.

#include "core/database/generated/partner_tables.h"

#include <QString>

// The six texts exactly as typed; the service trims them.
struct SupplierDraft {
    QString name;
    QString contactName;
    QString phone;
    QString email;
    QString address;
    QString taxNumber;
};

struct SupplierWithBalance {
    Supplier supplier;
    // Minor units: positive, the establishment owes the supplier; negative, the supplier holds
    // an advance.
    qint64 balance = 0;
    int purchaseCount = 0;
};

// The longest supplier name the table accepts.
inline constexpr int supplierNameMaxLength = 200;
