/*
 * Connects the pharmacy to the till and to purchases. At payment the check gathers the cart's
 * product ids, asks PharmacyService which need a prescription, and turns the answer into a message
 * with tillRefusal().
 */
#include "features/pharmacy/application/pharmacy_hooks.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/presentation/widgets/purchase_batches_dialog.h"
#include "features/purchases/application/purchase_hooks.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"

#include <memory>

namespace {

class PrescriptionCheck final : public PaymentCheck
{
public:
    bool allows(const TillContext& till, const std::vector<CartLine>& lines) override
    {
        // With the module off the cart passes before PharmacyService is asked for.
        if (!till.modules.contains(QStringLiteral("pharmacy")))
            return true;
        QStringList ids;
        for (const CartLine& line : lines)
            ids << line.productId;
        const QString refusal = tillRefusal(lines, till.context.service<PharmacyService>().prescriptionOnly(ids));
        // A refusal leaves as an exception carrying its message; this check does not return false.
        if (!refusal.isEmpty())
            throw BusinessException(refusal);
        return true;
    }
};

} // namespace

QString tillRefusal(const std::vector<CartLine>& lines, const QSet<QString>& prescriptionOnly)
{
    // The set alone decides whether to refuse, so it must hold only ids found in `lines`;
    // otherwise the message could name no product.
    if (prescriptionOnly.isEmpty())
        return {};
    QStringList names;
    for (const CartLine& line : lines)
        if (prescriptionOnly.contains(line.productId))
            names << line.name;
    return tr(QStringLiteral("Ordonnance obligatoire pour : {a}. Délivrez ces produits depuis l'écran Délivrance (pharmacie)."),
              { { QStringLiteral("a"), names.join(QStringLiteral(", ")) } });
}

void addPharmacyHooks(AppContext& context)
{
    context.service<TillHooks>().addPaymentCheck(std::make_shared<PrescriptionCheck>());
    context.service<PurchaseHooks>().setLotReceiptOpener(&openPurchaseBatches);
}
