/*
 * Turns a stored promotion into an editable draft and supplies the fixed texts and states a
 * promotion is shown with. Kinds and targets are tables of code and label, which
 * promotionChoiceLabel searches for either list. The display state is found in two steps:
 * promoStateOf compares the promotion with a given instant, then promoStateLook maps the state to
 * a label and colour. Nothing here reads the clock or the database.
 */
#include "features/supermarket/domain/promotion_draft.h"

#include "features/supermarket/domain/promotion_engine.h"

PromotionDraft PromotionDraft::of(const Promotion& promotion)
{
    return PromotionDraft { .name = promotion.name,
                            .kind = promotion.kind,
                            .targetType = promotion.targetType,
                            .targetId = promotion.targetId,
                            .percentBp = promotion.percentBp,
                            .price = promotion.price,
                            .buyQuantity = promotion.buyQuantity,
                            .payQuantity = promotion.payQuantity,
                            .startsAt = promotion.startsAt,
                            .endsAt = promotion.endsAt,
                            .daysOfWeek = PromotionEngine::weekdaysOf(promotion.daysOfWeek) };
}

const std::vector<PromotionChoice>& promotionKinds()
{
    static const std::vector<PromotionChoice> kinds {
        { "percent", "Remise en %" },
        { "price", "Prix promotionnel" },
        { "multibuy", "Lot (X achetés, Y payés)" },
    };
    return kinds;
}

const std::vector<PromotionChoice>& promotionTargets()
{
    static const std::vector<PromotionChoice> targets {
        { "product", "Produit" },
        { "category", "Famille" },
        { "aisle", "Rayon" },
        { "all", "Tout le magasin" },
    };
    return targets;
}

QString promotionChoiceLabel(const std::vector<PromotionChoice>& choices, const QString& code)
{
    for (const PromotionChoice& choice : choices)
        if (code == QLatin1String(choice.code))
            return QString::fromUtf8(choice.label);
    return code;
}

QString weekdayShortName(int day)
{
    static const char* const names[] = { "Lun", "Mar", "Mer", "Jeu", "Ven", "Sam", "Dim" };
    return day >= 1 && day <= 7 ? QString::fromLatin1(names[day - 1]) : QString::number(day);
}

PromoState promoStateOf(const Promotion& promotion, const QDateTime& now)
{
    if (!promotion.isActive)
        return PromoState::disabled;
    // Tested before the start, so a promotion whose end precedes its start shows as ended, not
    // upcoming. The end is exclusive: with endsAt at 18:00, it is ended at 18:00 exactly.
    if (promotion.endsAt && !(now < *promotion.endsAt))
        return PromoState::ended;
    if (now < promotion.startsAt)
        return PromoState::upcoming;
    return PromoState::running;
}

PromoStateLook promoStateLook(PromoState state)
{
    switch (state) {
    case PromoState::running:
        return { "En cours", "#2e7d32" };
    case PromoState::upcoming:
        return { "À venir", "#1565c0" };
    case PromoState::ended:
        return { "Terminée", "#757575" };
    // Leaves the switch for the return below, which also gives every path out of the function a
    // value.
    case PromoState::disabled:
        break;
    }
    return { "Désactivée", "#546e7a" };
}
