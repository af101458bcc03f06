#pragma once

// The ESC/POS stream of a kitchen or bar ticket for the people who prepare it: the house name,
// the ticket's title and number, where it goes (table or takeaway) in large print, the order
// number and covers, when and by whom it was sent, then each line in bold double height with
// its note underneath. Texts are fixed French (printed, not shown on screen).

#include "features/restaurant/domain/restaurant_models.h"

#include "core/printing/escpos.h"

#include <QByteArray>
#include <QString>

QByteArray kitchenTicketEscPos(const KitchenTicketView& view, EscPosCharset charset, int columns, bool cut,
                               const QString& organizationName, KitchenStation station);

// "BON DE BAR" for the bar, else "BON DE CUISINE".
QString kitchenTicketTitle(KitchenStation station);
