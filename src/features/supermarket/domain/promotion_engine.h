#pragma once

// The choice of one promotion per cart line at the till: pure computation, no database access.
//
// Rules
//   1. A promotion runs at `now` when it is on and not deleted, `now` is at or after its start
//      (the start instant counts), strictly before its end when it has one, and its weekday set
//      (1 = Monday … 7 = Sunday of the local date; an empty set: every day) holds the weekday
//      of `now` in local time. Instants are compared, never the stored texts.
//   2. A line receives the running promotion that targets it with the largest positive discount;
//      on equal discounts the one met first in the engine's list stays. Promotions never stack.
//   3. Discounts are 64-bit minor units between 0 and the line's gross amount, rounded half away
//      from zero; a lot counts whole items and complete groups only.

#include "core/database/generated/retail_tables.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One cart line as the engine sees it.
struct PromoLine {
    QString productId;
    std::optional<QString> categoryId;  // the product's category (categories.id)
    std::optional<QString> aisleId;     // that category's aisle (aisles.id)
    qint64 quantity = 0;                // thousandths of the product's unit
    qint64 unitPrice = 0;               // minor units, tax included

    bool operator==(const PromoLine&) const = default;
};

// The promotion chosen for one line and its discount (minor units, always above 0).
struct PromoResult {
    Promotion promotion;
    qint64 discount = 0;

    bool operator==(const PromoResult&) const = default;
};

class PromotionEngine final
{
public:
    // Reads the promotions once: their instants, kinds, weekdays and targets are indexed here,
    // so that each run weighs for a line only the promotions aimed at it.
    explicit PromotionEngine(std::vector<Promotion> promotions);

    // One entry per line, in the lines' order: the best running promotion, or absent.
    std::vector<std::optional<PromoResult>> apply(const std::vector<PromoLine>& lines, const QDateTime& now) const;

    static bool isRunning(const Promotion& promotion, const QDateTime& now);
    static bool targets(const Promotion& promotion, const PromoLine& line);
    // Minor units, between 0 and the line's gross amount.
    static qint64 discountFor(const Promotion& promotion, const PromoLine& line);
    static std::optional<PromoResult> _best(const std::vector<const Promotion*>& running, const PromoLine& line);
    // The short label shown at the till and in the list ("−10 %", "Prix promo …", "3 pour 2").
    static QString describe(const Promotion& promotion, const std::function<QString(qint64)>& money);

    // The stored weekday text read as a set: pieces split at ",", trimmed, non-numbers dropped.
    static QSet<int> weekdaysOf(const QString& daysOfWeek);

    // In the order they were loaded.
    const std::vector<Promotion>& promotions() const { return m_promotions; }

private:
    struct Facts {
        qint64 startMs = 0;
        std::optional<qint64> endMs;
        int weekdays = 0;  // bit d for weekday d (1 … 7); 0: every day
        char kind = 0;     // see the kinds of promotion_engine.cpp
        bool live = false; // on and not deleted
    };

    std::vector<Promotion> m_promotions;
    std::vector<Facts> m_facts;
    // Indexes into m_promotions, ascending: the whole shop, and by targeted id.
    std::vector<int> m_everywhere;
    QHash<QString, std::vector<int>> m_byProduct;
    QHash<QString, std::vector<int>> m_byCategory;
    QHash<QString, std::vector<int>> m_byAisle;
};
