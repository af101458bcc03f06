#pragma once

// The purchases area's hooks: what other areas add to the purchase screens. One registry per
// application, held by the provider container (`service<PurchaseHooks>()`) and filled by the
// composition root at start-up; without any hook the screens offer only their own actions.
//
//   - the lot receipt: a receipt with lot numbers and expiry dates (the pharmacy's), offered by
//     the purchase detail dialog as "Réceptionner avec lots" when set, the module "pharmacy" is
//     on and the session may receive ("purchases.validate", "pharmacy.create"). It returns true when it recorded a receipt (the dialog then
//     reads the purchase again); its receipt goes through PurchaseService::receive inside its own
//     transaction. One per application: the last one set.

#include "features/purchases/data/purchase_service.h"

#include <functional>

class AppContext;
class QWidget;

class PurchaseHooks final
{
public:
    using LotReceiptOpener = std::function<bool(AppContext& context, QWidget* parent, const PurchaseDetail& detail)>;

    void setLotReceiptOpener(LotReceiptOpener opener) { m_lotReceipt = std::move(opener); }
    // Empty when no area gives one.
    const LotReceiptOpener& lotReceiptOpener() const { return m_lotReceipt; }

private:
    LotReceiptOpener m_lotReceipt;
};
