#pragma once

// What the promotion dialog hands to the service, the kinds and targets a promotion may have,
// the weekday short names and the display state of a promotion in the list.

#include "core/database/generated/retail_tables.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

struct PromotionDraft {
    QString name;                       // trimmed by the service
    QString kind;                       // one of promotionKinds()
    QString targetType;                 // one of promotionTargets()
    std::optional<QString> targetId;    // a product, category or aisle id
    std::optional<qint64> percentBp;    // basis points, "percent" only
    std::optional<qint64> price;        // minor units, tax included, "price" only
    std::optional<qint64> buyQuantity;  // whole items, "multibuy" only
    std::optional<qint64> payQuantity;
    QDateTime startsAt;                 // inclusive
    std::optional<QDateTime> endsAt;    // exclusive
    QSet<int> daysOfWeek;               // 1 (Monday) to 7 (Sunday); empty: every day

    // Every field of the row; the weekdays read as the engine reads them.
    static PromotionDraft of(const Promotion& promotion);

    bool operator==(const PromotionDraft&) const = default;
};

// A code and its label, shown as it stands in both languages.
struct PromotionChoice {
    const char* code;
    const char* label;
};

// In display order; the lists are also the sets of valid values.
const std::vector<PromotionChoice>& promotionKinds();
const std::vector<PromotionChoice>& promotionTargets();
// The label of a kind or target code, or the code itself when it is none of them.
QString promotionChoiceLabel(const std::vector<PromotionChoice>& choices, const QString& code);
// "Lun" … "Dim" for days 1 to 7, untranslated.
QString weekdayShortName(int day);

// The state a promotion is shown in; the weekdays play no part.
enum class PromoState { running, upcoming, ended, disabled };

struct PromoStateLook {
    const char* label;  // French, translated when shown
    const char* color;  // "#rrggbb"
};

PromoState promoStateOf(const Promotion& promotion, const QDateTime& now);
PromoStateLook promoStateLook(PromoState state);
