#include "features/mobile_money/mobile_money_settings.h"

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
    if (const auto token = json.find("token"); token != json.end() && token->is_string())
        settings.token = QString::fromStdString(token->get<std::string>());
    if (const auto enabled = json.find("enabled"); enabled != json.end() && enabled->is_boolean())
        settings.enabled = enabled->get<bool>();
    if (const auto test = json.find("test"); test != json.end() && test->is_boolean())
        settings.test = test->get<bool>();
    return settings;
}
