#pragma once

// One shop's figures over a period, as the shop comparison shows them. Amounts are in minor
// units of the organisation's currency. Another shop's figures are those this computer has
// received through synchronisation.

#include "core/database/generated/organization_tables.h"

#include <QtGlobal>

struct ShopStats {
    Establishment establishment;
    // Sales of the period that count (not draft, cancelled or refunded, not deleted).
    qint64 salesCount = 0;
    // Sum of those sales' `total_amount`, partially paid ones at their full total.
    qint64 revenue = 0;
    // Sum of the validated incoming payments of the period.
    qint64 collected = 0;
    // Sum of the validated expenses of the period.
    qint64 expenses = 0;
    // Positive stock balances of the shop's live products at purchase price, now (not limited
    // by the period), rounded half away from zero to the minor unit.
    qint64 stockValue = 0;

    bool operator==(const ShopStats&) const = default;
};
