#pragma once

// A JSON number read as a 64-bit integer without an undefined conversion: the account server's
// answers and other computers' payloads may hold any number (1e300, 2^64 − 1, NaN never arrives
// through the parser but infinity may through a float).

#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <optional>

// The number as an integer, a decimal one truncated toward zero; none for a value that is no
// number or lies outside the 64-bit range.
template <typename Json>
std::optional<qint64> jsonInteger(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.template get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    if (value.is_number_integer())
        return value.template get<qint64>();
    if (value.is_number_float()) {
        const double number = std::trunc(value.template get<double>());
        // 2^63 is exact as a double; every finite double below it in size converts.
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    return std::nullopt;
}
