/*
 * Turns the settings into their stored JSON and back, and decides whether they suffice to collect
 * a payment: the switch on and a token present.
 */
#include "features/mobile_money/mobile_money_settings.h"

#include "core/utils/json_fields.h"

bool MobileMoneySettings::isConfigured() const
{
    return enabled && !token.trimmed().isEmpty();
}

nlohmann::ordered_json MobileMoneySettings::toJson() const
{
    return nlohmann::ordered_json {
        { "token", token.trimmed().toStdString() },
        { "enabled", enabled },
        { "test", test },
    };
}

MobileMoneySettings MobileMoneySettings::fromJson(const nlohmann::ordered_json& json)
{
    MobileMoneySettings settings;
    if (!json.is_object())
        return settings;
    // A stored `{"enabled":true}` therefore loads with an empty token and is not configured.
    settings.token = jsonText(json, "token").value_or(settings.token);
    settings.enabled = jsonFlag(json, "enabled").value_or(settings.enabled);
    settings.test = jsonFlag(json, "test").value_or(settings.test);
    return settings;
}
