#include "features/catalog/domain/product_offer.h"

bool listOffers(ProductList list, ProductKind kind)
{
    using K = ProductKind;
    switch (list) {
    case ProductList::shopTill:
        return kind == K::goods || kind == K::medicine || kind == K::dish;
    case ProductList::tableMenu:
        return kind == K::goods || kind == K::dish;
    case ProductList::roomCharge:
        return kind == K::goods || kind == K::dish || kind == K::service;
    case ProductList::serviceLines:
    case ProductList::laundryArticles:
        return kind == K::service;
    case ProductList::workshopLines:
        return kind == K::goods || kind == K::service;
    case ProductList::purchaseLines:
        return kind == K::goods || kind == K::medicine;
    }
    return false;
}

QString productKindName(ProductKind kind)
{
    switch (kind) {
    case ProductKind::goods:
        return QStringLiteral("goods");
    case ProductKind::medicine:
        return QStringLiteral("medicine");
    case ProductKind::dish:
        return QStringLiteral("dish");
    case ProductKind::stay:
        return QStringLiteral("stay");
    case ProductKind::salonService:
        return QStringLiteral("salon");
    case ProductKind::service:
        return QStringLiteral("service");
    }
    return {};
}
