/*
 * Turns a scanned EAN-13 label into a PLU with either a weight or a price, and carries the label
 * settings to and from JSON. WeightBarcode::parse tests the switch, the shape, the prefix and the
 * check digit in turn, then cuts the digits by the PLU length of the settings. A text that fails
 * one of these tests gives no result rather than an error.
 */
#include "features/supermarket/domain/weight_barcode.h"

#include <algorithm>

using json = nlohmann::ordered_json;

QString weightValueKindLabel(WeightValueKind kind)
{
    return kind == WeightValueKind::price ? QStringLiteral("Prix") : QStringLiteral("Poids");
}

QString weightValueKindName(WeightValueKind kind)
{
    return kind == WeightValueKind::price ? QStringLiteral("price") : QStringLiteral("weight");
}

json WeightBarcodeSettings::toJson() const
{
    json prefixList = json::array();
    for (const QString& prefix : prefixes)
        prefixList.push_back(prefix.toStdString());
    json object = json::object();
    object["enabled"] = enabled;
    object["prefixes"] = prefixList;
    object["itemDigits"] = itemDigits;
    object["valueKind"] = weightValueKindName(valueKind).toStdString();
    object["weightDecimals"] = weightDecimals;
    return object;
}

WeightBarcodeSettings WeightBarcodeSettings::fromJson(const json& value)
{
    WeightBarcodeSettings settings;
    if (!value.is_object())
        return settings;
    if (const auto found = value.find("enabled"); found != value.end() && found->is_boolean())
        settings.enabled = found->get<bool>();
    if (const auto found = value.find("prefixes"); found != value.end() && found->is_array()) {
        // All or nothing: one element that is not text keeps the default prefixes, and get() is
        // not called on it, as it would throw. An empty array is accepted and then matches no
        // code.
        QStringList prefixes;
        bool allText = true;
        for (const json& prefix : *found) {
            allText = allText && prefix.is_string();
            if (allText)
                prefixes << QString::fromStdString(prefix.get<std::string>());
        }
        if (allText)
            settings.prefixes = prefixes;
    }
    if (const auto found = value.find("itemDigits"); found != value.end() && found->is_number_integer()) {
        const qint64 digits = found->get<qint64>();
        if (digits >= 4 && digits <= 6)
            settings.itemDigits = static_cast<int>(digits);
    }
    // Any text other than "price" reads as weight.
    if (const auto found = value.find("valueKind"); found != value.end() && found->is_string())
        settings.valueKind = found->get<std::string>() == "price" ? WeightValueKind::price : WeightValueKind::weight;
    // The clamp brings a 64-bit number into the range of int, so that the subtractions in
    // _toThousandths cannot overflow.
    if (const auto found = value.find("weightDecimals"); found != value.end() && found->is_number_integer())
        settings.weightDecimals = static_cast<int>(std::clamp<qint64>(found->get<qint64>(), -1000, 1000));
    return settings;
}

// With the default settings 2012345012509 has the weighted sum 41, hence check digit 9; it gives
// PLU 12345 and the value 01250, which is 1250 thousandths of a kilogram.
std::optional<WeightBarcode> WeightBarcode::parse(const QString& text, const WeightBarcodeSettings& settings)
{
    const QString code = text.trimmed();
    if (!settings.enabled || code.size() != 13
        || !std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    if (!std::any_of(settings.prefixes.begin(), settings.prefixes.end(),
                     [&](const QString& prefix) { return !prefix.isEmpty() && code.startsWith(prefix); }))
        return std::nullopt;
    if (!isValidEan13(code))
        return std::nullopt;
    // Stored settings are read back within 4 to 6; an edited value is held to what fits.
    const int digits = std::clamp(settings.itemDigits, 1, 9);
    const QString plu = code.mid(2, digits);
    const qint64 value = code.mid(2 + digits, 10 - digits).toLongLong();
    // A label that carries no amount is refused.
    if (value == 0)
        return std::nullopt;
    if (settings.valueKind == WeightValueKind::price)
        return WeightBarcode { .plu = plu, .weight = std::nullopt, .price = value };
    return WeightBarcode { .plu = plu, .weight = _toThousandths(value, settings.weightDecimals), .price = std::nullopt };
}

bool WeightBarcode::isValidEan13(const QString& code)
{
    return code.size() == 13 && code.at(12).unicode() == u'0' + checkDigit(code.left(12));
}

int WeightBarcode::checkDigit(const QString& firstTwelve)
{
    int sum = 0;
    for (int i = 0; i < 12 && i < firstTwelve.size(); ++i)
        sum += (firstTwelve.at(i).unicode() - u'0') * (i % 2 == 0 ? 1 : 3);
    // A sum ending in 0 gives 10, which the remainder turns into 0.
    return ((10 - sum % 10) % 10 + 10) % 10;
}

// With 2 decimals 125 becomes 125 × 10 = 1250; with 5 decimals 12350 becomes (12350 + 50) / 100 =
// 124. Halves go up, since parse passes only positive values.
qint64 WeightBarcode::_toThousandths(qint64 value, int decimals)
{
    if (decimals == 3)
        return value;
    if (decimals < 3)
        return value * _pow10(3 - decimals);
    const qint64 c = _pow10(decimals - 3);
    return (value + c / 2) / c;
}

qint64 WeightBarcode::_pow10(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < std::clamp(exponent, 0, 4); ++i)
        result *= 10;
    return result;
}
