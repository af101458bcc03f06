#pragma once

// How this computer collects verified mobile-money payments: the permanent token of the business's
// CamPay application, whether the till asks CamPay to verify payments, and whether every call goes
// to CamPay's demonstration endpoint (no real money) instead of production. One value for the
// whole installation, stored by MobileMoneyService as the JSON of `toJson`:
//
//   {"token":"…","enabled":false,"test":false}
//
// The token gives access to the business's CamPay account. It lives only in that value, inside
// the encrypted database, whose settings rows are never synchronised; it is never audited,
// logged, nor written into any message.

#include <QString>

#include <nlohmann/json.hpp>

struct MobileMoneySettings {
    // As typed; stored trimmed.
    QString token;
    bool enabled = false;
    bool test = false;

    // Enabled, with a token that is not blank once trimmed.
    bool isConfigured() const;

    // The three keys in the order above; the token trimmed.
    nlohmann::ordered_json toJson() const;
    // A missing or null key, or one of another type, reads as its default; anything that is not
    // an object gives the defaults.
    static MobileMoneySettings fromJson(const nlohmann::ordered_json& json);

    bool operator==(const MobileMoneySettings&) const = default;
};
