#pragma once

// The quote the customer signs: the "DEVIS" business document of one quote as its detail shows
// it (lines with their totals after the global discount's share), saved as
// Documents/OStrel/Devis/<quote number>.pdf and opened. Nothing on it shows the quote's status.

#include "features/services/domain/service_values.h"

#include "core/utils/money.h"
#include "shared/documents/business_document_pdf.h"

#include <optional>

class AppContext;
class QWidget;

// The document's content for `view`, amounts in `currency`.
BusinessDocument quoteDocument(const QuoteView& view, const Currency& currency);

// Builds, saves and opens the quote's PDF, with its notices on `screen`. Gives the written file,
// nothing on failure (shown by runGuarded).
std::optional<QString> printQuote(QWidget* screen, AppContext& context, const QuoteView& view);
