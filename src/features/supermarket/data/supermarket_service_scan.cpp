// The weight-label settings and the resolution of scanned codes of SupermarketService.

#include "features/supermarket/data/supermarket_service.h"

#include "core/database/app_settings.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/money.h"

#include <QRegularExpression>

#include <algorithm>

using json = nlohmann::ordered_json;

WeightBarcodeSettings SupermarketService::barcodeSettings(const QString& establishmentId)
{
    // Absent, empty and non-JSON values all read as the defaults (readJson).
    const std::optional<json> stored = AppSettings(m_database).readJson(barcodeSettingsKey, establishmentId);
    return stored ? WeightBarcodeSettings::fromJson(*stored) : WeightBarcodeSettings {};
}

void SupermarketService::saveBarcodeSettings(const AppSession& session, const WeightBarcodeSettings& settings)
{
    session.require(QStringLiteral("supermarket.update"));
    if (settings.itemDigits < 4 || settings.itemDigits > 6)
        throw ValidationException(tr(QStringLiteral("Le code article compte 4 à 6 chiffres.")));
    static const QRegularExpression internalPrefix(QStringLiteral("^2[0-9]$"));
    // The empty list needs its own test, since any_of over no elements is false and would let it
    // pass.
    if (settings.prefixes.isEmpty()
        || std::any_of(settings.prefixes.begin(), settings.prefixes.end(),
                       [](const QString& prefix) { return !internalPrefix.match(prefix).hasMatch(); }))
        throw ValidationException(tr(QStringLiteral("Préfixes invalides : codes à usage interne 20 à 29.")));
    // The same JSON value is stored and logged, so the audit entry shows exactly what was saved.
    const json values = settings.toJson();
    m_database.transaction([&] {
        AppSettings(m_database).write(barcodeSettingsKey, QString::fromStdString(values.dump()), session.establishment.id);
        m_audit.log(session, QStringLiteral("scale_barcode_settings"), QStringLiteral("establishment"),
                    { .entityId = session.establishment.id, .newValues = values });
    });
}

// Blank text, an unknown code, a label without a matching product and an unusable quantity all
// give nullopt, without telling them apart. A caller that already holds the settings can pass
// them, which spares the read that barcodeSettings would make for each label.
std::optional<ScanResult> SupermarketService::resolveScan(const QString& establishmentId, const QString& text,
                                                          const std::optional<WeightBarcodeSettings>& settings)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return std::nullopt;
    // A product's own barcode or reference wins over the code's reading as a label.
    if (std::optional<Product> product = _findByCode(establishmentId, code))
        return ScanResult { .product = std::move(*product), .weight = std::nullopt, .fromLabel = false };
    const std::optional<WeightBarcode> label =
        WeightBarcode::parse(code, settings ? *settings : barcodeSettings(establishmentId));
    if (!label)
        return std::nullopt;
    std::optional<Product> product = _findByPlu(establishmentId, label->plu);
    if (!product)
        return std::nullopt;
    // Quantities are in thousandths of the product's unit. A label carrying a price is converted
    // back through the sale price: 450 on the label at 1200 per unit gives 450000 / 1200 = 375,
    // that is 0.375. A sale price of 0 would divide by zero, so it yields no quantity.
    std::optional<qint64> quantity = label->weight;
    if (label->price)
        quantity = product->salePrice > 0 ? std::optional<qint64>(divRoundHalfUp(*label->price * 1000, product->salePrice))
                                          : std::nullopt;
    // A label of weight 0, or a price too small to round to one thousandth, is not a usable scan.
    if (!quantity || *quantity <= 0)
        return std::nullopt;
    // The product is moved out only here, after its sale price has been read.
    return ScanResult { .product = std::move(*product), .weight = quantity, .fromLabel = true };
}

std::optional<Product> SupermarketService::_findByCode(const QString& establishmentId, const QString& code)
{
    // "+establishment_id" keeps the planner off the shop's name index (every product of the shop)
    // and on the barcode and reference indexes, one lookup each.
    return m_database.products().selectOne(QStringLiteral("+establishment_id = ? AND deleted_at IS NULL AND is_active = 1 "
                                                          "AND (barcode = ? OR sku = ?)"),
                                           { establishmentId, code, code });
}

// Compares the codes as numbers, so a label's "00042" finds the product whose reference is "42".
// This matches scaleExportCsv, which pads references with zeros.
std::optional<Product> SupermarketService::_findByPlu(const QString& establishmentId, const QString& plu)
{
    // ok turns false for empty or non-numeric text and for a number too large for 64 bits.
    bool ok = false;
    const qint64 number = plu.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The first GLOB requires a leading digit, which excludes an empty reference; the second
    // rejects a reference with any other character. Without them the CAST would read "42A" as 42
    // and match the wrong product.
    const QVariant id = m_database.connection().selectValue(
        QStringLiteral("SELECT id FROM products WHERE establishment_id = ? AND deleted_at IS NULL AND is_active = 1 "
                       "AND sku GLOB '[0-9]*' AND sku NOT GLOB '*[^0-9]*' AND CAST(sku AS INTEGER) = ? LIMIT 1"),
        { establishmentId, number });
    if (id.isNull() || !id.isValid())
        return std::nullopt;
    return m_database.products().findById(id.toString());
}
