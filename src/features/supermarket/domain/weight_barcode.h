#pragma once

// Variable-weight EAN-13 labels printed by the label scales of the fresh counters, and what a
// scanned or typed code resolves to.
//
// Layout (13 digits, N = itemDigits): positions 1-2 the prefix (one of `prefixes`), 3 to 2+N the
// PLU, 3+N to 12 the value (a weight or a price, 10-N digits), 13 the EAN-13 check digit. The PLU
// always begins at the third digit.

#include "core/database/generated/catalog_tables.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <optional>

enum class WeightValueKind { weight, price };

// "Poids" / "Prix", shown untranslated; "weight" / "price" in JSON.
QString weightValueKindLabel(WeightValueKind kind);
QString weightValueKindName(WeightValueKind kind);

struct WeightBarcodeSettings {
    bool enabled = true;
    QStringList prefixes { QStringLiteral("20"), QStringLiteral("21"), QStringLiteral("22"), QStringLiteral("23"),
                           QStringLiteral("24"), QStringLiteral("25"), QStringLiteral("26"), QStringLiteral("27"),
                           QStringLiteral("28"), QStringLiteral("29") };
    int itemDigits = 5;                                 // PLU digits; saved only as 4, 5 or 6
    WeightValueKind valueKind = WeightValueKind::weight;
    int weightDecimals = 3;                             // decimals of kilograms: 3 = grams

    // The five keys in this order.
    nlohmann::ordered_json toJson() const;
    // Each key that is absent or of the wrong shape (wrong JSON type, itemDigits outside 4 to 6,
    // a prefix that is not text) reads as its default; a value that is not an object reads as
    // the defaults.
    static WeightBarcodeSettings fromJson(const nlohmann::ordered_json& json);

    bool operator==(const WeightBarcodeSettings&) const = default;
};

struct WeightBarcode {
    QString plu;                  // as printed, leading zeros kept
    std::optional<qint64> weight; // thousandths of a kilogram (weight label)
    std::optional<qint64> price;  // minor units (price label)

    static std::optional<WeightBarcode> parse(const QString& code, const WeightBarcodeSettings& settings);
    static bool isValidEan13(const QString& code);
    // The check digit of the first twelve digits.
    static int checkDigit(const QString& firstTwelve);
    static qint64 _toThousandths(qint64 value, int decimals);
    // 10 to the exponent clamped to 0 … 4.
    static qint64 _pow10(int exponent);

    bool operator==(const WeightBarcode&) const = default;
};

struct ScanResult {
    Product product;
    std::optional<qint64> weight;  // thousandths, from a label only
    bool fromLabel = false;

    bool operator==(const ScanResult&) const = default;
};
