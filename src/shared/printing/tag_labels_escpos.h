#pragma once

// Tag labels printed on an ESC/POS receipt printer: one after the other on the roll, each cut
// off or followed by a dashed separator.

#include "core/printing/escpos.h"
#include "shared/printing/label_languages.h"

#include <QByteArray>
#include <QList>

// Each label: the title bold, double height and centred; each line centred; the Code 128 of the
// code, 72 dots high, for `printableDots`; then the cut, or a full-width "- - -" separator. The
// stream starts with the builder's reset (and code page).
QByteArray tagLabelsEscPos(const QList<TagLabel>& labels, EscPosCharset charset, int columns, bool cut,
                           int printableDots);
