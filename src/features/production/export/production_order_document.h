#pragma once

// The production order sheet kept with a batch: what is made and how much, the costs known so
// far, each material with its stock (open orders) or its consumption (completed orders), the
// notes and two signature boxes, over the shared A4 business-document layout.

#include "features/production/domain/production_values.h"

#include "core/utils/money.h"
#include "shared/documents/business_document_pdf.h"

#include <optional>

class AppContext;
class QWidget;

// The sheet's content for `view`, amounts in `currency`.
BusinessDocument productionOrderDocument(const ProductionOrderView& view, const Currency& currency);

// Builds, saves as "OF <reference>.pdf" under Documents/OStrel/Production and opens the sheet,
// with its notices on `screen`. Gives the written file, nothing on failure (shown by runGuarded).
std::optional<QString> printProductionOrder(QWidget* screen, AppContext& context, const ProductionOrderView& view);
