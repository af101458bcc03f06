#pragma once

// What the aisles screen shows of one aisle: its families and its figures.

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/retail_tables.h"

#include <vector>

struct AisleView {
    Aisle aisle;
    std::vector<Category> categories;  // undeleted, of this aisle, by name
    qint64 activeProducts = 0;         // distinct active, undeleted products of those categories
    qint64 stockValue = 0;             // minor units: positive stock at purchase price
    qint64 sales = 0;                  // minor units, tax included: lines of the last 30 days
    qint64 grossMargin = 0;            // minor units: those lines without tax, minus their cost

    bool operator==(const AisleView&) const = default;
};
