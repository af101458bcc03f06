#pragma once

// What a deposit prints: the receipt the customer keeps (the "REÇU DE DÉPÔT" business document,
// Documents/OStrel/Pressing/Depot <reference>.pdf) and one tag label per piece, on this computer's
// labels printer or as a sheet of labels in the same folder.

#include "features/laundry/domain/laundry_values.h"

#include "core/utils/money.h"
#include "shared/documents/business_document_pdf.h"
#include "shared/printing/label_languages.h"

#include <QList>

#include <optional>

class AppContext;
class QWidget;

// The receipt's content for `view`, amounts in `currency`; dates in English style when `english`.
BusinessDocument laundryReceiptDocument(const LaundryOrderView& view, const Currency& currency, bool english);

// Builds, saves as "Depot <reference>.pdf" under Documents/OStrel/Pressing and opens the receipt,
// with its notices on `screen`. Gives the written file, nothing on failure (shown by runGuarded).
std::optional<QString> printLaundryReceipt(QWidget* screen, AppContext& context, const LaundryOrderView& view);

// One label per piece, in piece order: the tag code, the customer's name, the description (with
// its colour) and the promised day.
QList<TagLabel> laundryTagLabels(const LaundryOrderView& view);

// Prints the deposit's labels under the job "Étiquettes <reference>" (printTagLabels).
void printLaundryLabels(QWidget* screen, AppContext& context, const LaundryOrderView& view);
