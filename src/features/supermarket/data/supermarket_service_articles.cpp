// The article file of the label scales, written by SupermarketService.

#include "features/supermarket/data/supermarket_service.h"

#include "core/security/app_session.h"

#include <QRegularExpression>

namespace {

const QString crlf = QStringLiteral("\r\n");

// A text the spreadsheet program would run as a formula is shown as text.
QString inert(const QString& text)
{
    static const QString starts = QStringLiteral("=+-@\t");
    // The emptiness test must come first, as front() needs at least one character. Only the first
    // character counts: "-10 promo" becomes "'-10 promo", while "Jus - 1 L" stays as it is.
    return !text.isEmpty() && starts.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

// The file is written without quoting, so a semicolon or line break in a name would shift the
// columns or split the row. "Tomate; bio" is written "Tomate, bio".
QString cleanName(QString name)
{
    name.replace(QLatin1Char(';'), QLatin1Char(',')).replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return inert(name);
}

} // namespace

// The test on u.precision also drops products without a unit, because a comparison with null is
// not true. The prefixes keep apart columns that both tables have, such as id.
std::vector<std::pair<Product, std::optional<Unit>>> SupermarketService::scaleArticles(const QString& establishmentId)
{
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT %1, %2 FROM products p LEFT JOIN units u ON u.id = p.unit_id "
                       "WHERE p.establishment_id = ? AND p.deleted_at IS NULL AND p.is_active = 1 AND u.precision > 0 "
                       "ORDER BY p.name, p.rowid")
            .arg(m_database.products().prefixedColumns(QStringLiteral("p")), m_database.units().prefixedColumns(QStringLiteral("u"))),
        { establishmentId });
    std::vector<std::pair<Product, std::optional<Unit>>> articles;
    articles.reserve(rows.size());
    for (const SqlRow& row : rows)
        articles.emplace_back(Product::fromRow(row, QStringLiteral("p")),
                              row.value(QStringLiteral("u.id")).isNull() ? std::nullopt
                                                                         : std::optional<Unit>(Unit::fromRow(row, QStringLiteral("u"))));
    return articles;
}

// Builds the whole file as text; scaleFileBytes turns such text into bytes. The WHERE and ORDER BY
// clauses must stay equal to those of scaleArticles, or the list and the file would no longer show
// the same articles.
QString SupermarketService::scaleExportCsv(const AppSession& session)
{
    session.require(QStringLiteral("supermarket.export"));
    const WeightBarcodeSettings settings = barcodeSettings(session.establishment.id);
    // value(0) yields an empty text for an empty list instead of reading out of range.
    const QString prefix = settings.prefixes.value(0);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    QString text = QStringLiteral("PLU;Libelle;Prix_unitaire;Unite;Taxe_pct;Prefixe") + crlf;
    qint64 skipped = 0;
    // The articles of scaleArticles, reading only the columns the file writes.
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT p.sku AS sku, p.name AS name, p.sale_price AS sale_price, p.tax_rate_bp AS tax_rate_bp, "
                       "u.symbol AS symbol FROM products p LEFT JOIN units u ON u.id = p.unit_id "
                       "WHERE p.establishment_id = ? AND p.deleted_at IS NULL AND p.is_active = 1 AND u.precision > 0 "
                       "ORDER BY p.name, p.rowid"),
        { session.establishment.id });
    for (const SqlRow& row : rows) {
        const QString reference = row.value(QStringLiteral("sku")).toString().trimmed();
        // A reference must be all digits and fit the item code. With itemDigits at 5, "42" is
        // written as "00042", while "123456" and "A42" are counted as skipped.
        if (!digits.match(reference).hasMatch() || reference.size() > settings.itemDigits) {
            ++skipped;
            continue;
        }
        const QString unitSymbol = row.value(QStringLiteral("symbol")).toString();
        const QString symbol = unitSymbol.isEmpty() ? QStringLiteral("kg") : unitSymbol;
        // The sign is written apart because integer division loses it for small values: −5 gives
        // "-0.05", not "0.05". A rate of 550 gives "5.50"; the padding to two digits keeps 5 from
        // reading as "0.5".
        const qint64 tax = row.value(QStringLiteral("tax_rate_bp")).toLongLong();
        const QString taxText = QStringLiteral("%1%2.%3")
                                    .arg(tax < 0 ? QStringLiteral("-") : QString())
                                    .arg(std::abs(tax) / 100)
                                    .arg(std::abs(tax) % 100, 2, 10, QLatin1Char('0'));
        text += QStringList { reference.rightJustified(settings.itemDigits, QLatin1Char('0')),
                              cleanName(row.value(QStringLiteral("name")).toString()),
                              QString::number(row.value(QStringLiteral("sale_price")).toLongLong()), inert(symbol), taxText, prefix }
                    .join(QLatin1Char(';'))
            + crlf;
    }
    // Logged once the text is complete, so a failed read leaves no trace of an export. The skipped
    // count goes only into this entry, not to the caller.
    m_database.transaction([&] {
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        values["skipped"] = skipped;
        m_audit.log(session, QStringLiteral("scale_export"), QStringLiteral("establishment"),
                    { .entityId = session.establishment.id, .newValues = values });
    });
    return text;
}

// Writes one byte per code point, which is Latin-1: "é" becomes 0xE9 and "€", which lies above
// 0xFF, becomes "?". Going through UCS-4 gives a single "?" for a character that takes two UTF-16
// units.
QByteArray SupermarketService::scaleFileBytes(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const char32_t c : text.toUcs4())
        bytes.append(c <= 0xFF ? static_cast<char>(c) : '?');
    return bytes;
}
