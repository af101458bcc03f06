#pragma once

// The loyalty programme's switch and rates, kept for the whole installation of this computer in
// `app_settings` under "loyalty.settings" as compact JSON with the keys enabled, spendPerPoint,
// pointValue, minRedeem in this order.

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

struct LoyaltySettings {
    bool enabled = false;
    qint64 spendPerPoint = 1000;  // minor units of sale total that earn one point, >= 1 when saved
    qint64 pointValue = 5;        // minor units of discount one point buys, >= 1 when saved
    qint64 minRedeem = 100;       // fewest points per redemption, >= 0 when saved

    nlohmann::ordered_json toJson() const;
    // A missing or null key takes its default; a number is truncated toward zero; a value of
    // another shape (text, list…), or a document that is not an object, counts as missing.
    static LoyaltySettings fromJson(const nlohmann::ordered_json& json);
    // The stored text read back; empty or invalid JSON gives the defaults.
    static LoyaltySettings fromText(const QString& text);

    bool operator==(const LoyaltySettings&) const = default;
};
