#pragma once

// The delivery note that goes out with the goods and comes back signed: the customer and the
// transport, the lines in packs without any price, the acceptance sentence and two signature
// boxes, over the shared A4 business-document layout. Its own texts are French in every
// interface language.

#include "features/wholesale/domain/wholesale_values.h"

#include "shared/documents/business_document_pdf.h"

#include <optional>

class AppContext;
class QWidget;

// The document's content for `view`.
BusinessDocument deliveryNoteDocument(const DeliveryNoteView& view);

// Builds, saves as "BL <reference>.pdf" under Documents/OStrel/Livraisons (replacing an earlier
// print) and opens the note, with its notices on `screen`. Gives the written file, nothing on
// failure (shown by runGuarded).
std::optional<QString> printDeliveryNote(QWidget* screen, AppContext& context, const DeliveryNoteView& view);
