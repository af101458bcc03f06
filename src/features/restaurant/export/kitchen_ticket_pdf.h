#pragma once

// A kitchen or bar ticket as a one-page PDF 80 mm wide and as tall as its content, for a station
// without a ticket printer: the logo and house name, the title and number, where it goes, the
// order and covers, when and by whom it was sent, then each line with its note.

#include "features/restaurant/domain/restaurant_models.h"

#include "shared/documents/pdf_assets.h"

#include <QByteArray>

QByteArray kitchenTicketPdf(const KitchenTicketView& view, const PdfFonts& fonts, KitchenStation station);
