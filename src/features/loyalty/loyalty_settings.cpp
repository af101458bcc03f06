/*
 * Turns the loyalty settings into JSON and back, without ever failing on bad stored text. fromText
 * parses and hands over to fromJson, which starts from the defaults and replaces each field whose
 * value has a usable type. Ranges are not checked on the way in, so a stored 0 or negative rate
 * reaches the callers.
 */
#include "features/loyalty/loyalty_settings.h"

#include <cmath>
#include <limits>

namespace {

qint64 integerOr(const nlohmann::ordered_json& json, const char* key, qint64 fallback)
{
    const auto found = json.find(key);
    if (found == json.end())
        return fallback;
    if (found->is_number_integer())
        return found->get<qint64>();
    if (found->is_number_float()) {
        // 12.9 becomes 12 and -0.5 becomes 0. As a double the largest qint64 rounds up to 2^63,
        // which no longer fits, hence >= at the top; the smallest is exact and may pass.
        const double value = std::trunc(found->get<double>());
        // Out of range or not a number: as if absent, rather than an undefined conversion.
        if (!std::isfinite(value) || value < double(std::numeric_limits<qint64>::min())
            || value >= double(std::numeric_limits<qint64>::max()))
            return fallback;
        return static_cast<qint64>(value);
    }
    return fallback;
}

} // namespace

nlohmann::ordered_json LoyaltySettings::toJson() const
{
    return { { "enabled", enabled }, { "spendPerPoint", spendPerPoint }, { "pointValue", pointValue },
             { "minRedeem", minRedeem } };
}

LoyaltySettings LoyaltySettings::fromJson(const nlohmann::ordered_json& json)
{
    LoyaltySettings settings;
    if (!json.is_object())
        return settings;
    const auto enabled = json.find("enabled");
    if (enabled != json.end() && enabled->is_boolean())
        settings.enabled = enabled->get<bool>();
    settings.spendPerPoint = integerOr(json, "spendPerPoint", settings.spendPerPoint);
    settings.pointValue = integerOr(json, "pointValue", settings.pointValue);
    settings.minRedeem = integerOr(json, "minRedeem", settings.minRedeem);
    return settings;
}

LoyaltySettings LoyaltySettings::fromText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The last argument turns exceptions off: invalid text yields a discarded value, tested below.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(utf8.constData(), utf8.constData() + utf8.size(),
                                                                      nullptr, false);
    if (json.is_discarded())
        return {};
    return fromJson(json);
}
