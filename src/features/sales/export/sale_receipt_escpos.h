#pragma once

// The till receipt of a recorded sale as ESC/POS bytes: a pure function of its inputs that
// reads and sends nothing. The drawer pulse, when asked, comes right after the printer reset so
// that the drawer opens before the paper moves; every text goes through EscPosBuilder, which
// wraps it on the columns and turns each typographic space of the French amounts into a plain
// space.

#include "features/sales/export/sale_documents.h"

#include "core/printing/escpos.h"

#include <QByteArray>

#include <optional>

// `settings` gives the logo choice and the receipt footer; `columns` the characters per line
// (32 on 58 mm paper, 48 on 80 mm unless the printer says otherwise); `logo` is printed only
// when the settings show it.
QByteArray saleReceiptEscPos(const SaleDocument& document, const PrintSettings& settings, EscPosCharset charset,
                             int columns, bool cut, int drawerPin, const std::optional<MonoBitmap>& logo, bool openDrawer);
