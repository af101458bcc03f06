#pragma once

// What the pharmacy gives the other areas through their hooks, added once per application by
// the pharmacy module's contribution:
//   - the till's payment check: with the module "pharmacy" on for the establishment, a cart that
//     holds prescription-only products is refused before the payment dialog with "Ordonnance
//     obligatoire pour : {a}. Délivrez ces produits depuis l'écran Délivrance (pharmacie)." ({a}
//     the names of those lines, in cart order): such products are sold only at the counter;
//   - the purchase detail dialog's lot receipt: PurchaseBatchesDialog.

#include "features/sales/application/till_hooks.h"

#include <QString>
#include <QStringList>

#include <vector>

class AppContext;

// The refusal of the till for `lines` given the prescription-only ids among them; empty when
// nothing is refused.
QString tillRefusal(const std::vector<CartLine>& lines, const QSet<QString>& prescriptionOnly);

void addPharmacyHooks(AppContext& context);
