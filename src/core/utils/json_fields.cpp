/*
 * Looks up one key and converts its value only after checking its JSON type, so a mistyped setting
 * yields an absent value instead of the exception that get would throw.
 */
#include "core/utils/json_fields.h"

#include <limits>

std::optional<QString> jsonText(const nlohmann::ordered_json& json, const char* key)
{
    // On a value that is not an object, find returns end(), so no separate check is needed.
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

std::optional<bool> jsonFlag(const nlohmann::ordered_json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_boolean())
        return std::nullopt;
    return found->get<bool>();
}

std::optional<int> jsonInt(const nlohmann::ordered_json& json, const char* key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_number_integer())
        return std::nullopt;
    // Read wider than int so that the range can be tested before narrowing: 3000000000 is absent,
    // not wrapped.
    const auto number = found->get<long long>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}
