#pragma once

// The till's promotions: loaded once when the till opens (or its modules change), applied after
// every cart change. The product context (category and aisle) of each product is fetched the
// first time the till meets it and kept until the till opens again.

#include "features/supermarket/domain/promotion_engine.h"

#include "features/sales/application/till_hooks.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>

class PromotionPricer final : public CartPricer
{
public:
    void open(const TillContext& till) override;
    CartPricing price(const TillContext& till, const std::vector<CartLine>& lines) override;

    // The text under a promoted line: "<name> (<label>) : −<no-break space><discount>".
    static QString lineText(const PromoResult& result, const std::function<QString(qint64)>& money);

private:
    PromotionEngine m_engine { {} };
    QHash<QString, std::pair<std::optional<QString>, std::optional<QString>>> m_context;  // aisle, category
};
