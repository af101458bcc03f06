/*
 * Connects the supermarket features to the till by registering a scan resolver and a cart pricer
 * with the shared hooks service. The module is checked at the time of each scan, so registration
 * itself needs no session or module state.
 */
#include "features/supermarket/application/supermarket_till_hooks.h"

#include "features/supermarket/application/promotion_pricer.h"
#include "features/supermarket/data/supermarket_service.h"

#include "features/sales/application/till_hooks.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"

#include <memory>

namespace {

// A code the catalogue did not know, read through the supermarket's scan resolution: a label
// brings its weight as the quantity.
class LabelScanResolver final : public ScanResolver
{
public:
    std::optional<ScannedItem> resolve(const TillContext& till, const QString& code) override
    {
        // An empty result means this resolver has no answer for the code, whether the module is
        // off or the lookup finds nothing.
        if (!till.modules.contains(QStringLiteral("supermarket")))
            return std::nullopt;
        const std::optional<ScanResult> found =
            till.context.service<SupermarketService>().resolveScan(till.session.establishment.id, code);
        if (!found)
            return std::nullopt;
        return ScannedItem { .product = found->product, .quantity = found->weight };
    }
};

} // namespace

void addSupermarketTillHooks(AppContext& context)
{
    TillHooks& hooks = context.service<TillHooks>();
    // Each call creates new objects, so calling this function again would hand the hooks a second
    // resolver and a second pricer.
    hooks.addScanResolver(std::make_shared<LabelScanResolver>());
    hooks.addCartPricer(std::make_shared<PromotionPricer>());
}
