/*
 * Decides by kind alone which products a selling list offers; productOfferCondition runs
 * listOffers over the kinds to build its SQL.
 */
#include "features/catalog/domain/product_offer.h"

bool listOffers(ProductList list, ProductKind kind)
{
    using K = ProductKind;
    const bool stay = kind == K::night || kind == K::touristTax;
    switch (list) {
    case ProductList::shopTill:
    case ProductList::tableMenu:
        return !stay;
    case ProductList::roomCharge:
        // The tourist tax stays; productOfferCondition also drops goods whose reference starts
        // with "NUIT-".
        return kind != K::night;
    case ProductList::serviceLines:
    case ProductList::laundryArticles:
        return kind != K::article;
    case ProductList::workshopLines:
        return true;
    case ProductList::purchaseLines:
        return kind == K::article;
    }
    return false;
}

// These names must equal the literals productKindExpression yields, or the IN test would miss the
// rows of that kind.
QString productKindName(ProductKind kind)
{
    switch (kind) {
    case ProductKind::article:
        return QStringLiteral("article");
    case ProductKind::service:
        return QStringLiteral("service");
    case ProductKind::salonService:
        return QStringLiteral("salon");
    case ProductKind::night:
        return QStringLiteral("night");
    case ProductKind::touristTax:
        return QStringLiteral("tax");
    }
    return {};
}
