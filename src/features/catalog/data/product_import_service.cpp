/*
 * Turns a spreadsheet of products into catalogue rows in two steps: a check that reports on the
 * rows one by one, then a write of those found valid. analyze matches the header cells to the
 * column table, loads what the establishment already uses, and gives each non-blank row its
 * errors, its warnings and, when it has no error, a draft. import takes that preview, finds or
 * creates the categories, and hands the drafts to the catalogue service inside one transaction.
 * Numbers are read as decimal digits kept in text and become integers only at the end. The column
 * table serves the recognition, the messages and the template, and its order links a column to its
 * index.
 */
#include "features/catalog/data/product_import_service.h"

#include "features/catalog/domain/barcode_rule.h"

#include "core/database/default_tax.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/input_bounds.h"
#include "core/utils/money.h"
#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_writer.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// An exact decimal number: (-1)^negative × digits × 10^exponent, digits without leading zeros
// ("" is zero).
struct Decimal {
    bool negative = false;
    // Values built by exactDecimal have no trailing zeros either: 1500 is held as "15" with
    // exponent 2, and 19.25 as "1925" with exponent -2.
    QString digits;
    int exponent = 0;

    // Leading zeros are stripped when the value is built, so "0", "000" and "0.00" all end up with
    // no digits.
    bool isZero() const { return digits.isEmpty(); }
};

// Beyond this the value means nothing for a price, a rate or a quantity; refusing it keeps every
// later step within 64-bit integers and small strings.
constexpr int maxExponent = 40;

// Reads the whole text or nothing: an optional sign, at least one digit, an optional point
// followed by at least one digit, an optional exponent. Digits on both sides of the point are
// gathered in one string and the exponent makes up for those after it. Forms such as ".5" or "5."
// are refused here and left to the floating-point reading of readDecimal.
std::optional<Decimal> exactDecimal(const QString& text)
{
    int i = 0;
    const int n = int(text.size());
    Decimal value;
    if (i < n && (text[i] == u'-' || text[i] == u'+')) {
        value.negative = text[i] == u'-';
        ++i;
    }
    QString digits;
    const int intStart = i;
    // QChar::isDigit also accepts the digits of other scripts, hence the test below 128; the
    // fraction and the exponent use the same pair of tests.
    while (i < n && text[i].isDigit() && text[i].unicode() < 128)
        digits += text[i++];
    if (i == intStart)
        return std::nullopt;
    int fraction = 0;
    if (i < n && text[i] == u'.') {
        ++i;
        const int fracStart = i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            digits += text[i++];
            ++fraction;
        }
        if (i == fracStart)
            return std::nullopt;
    }
    qint64 exponent = 0;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == u'-' || text[i] == u'+')) {
            negativeExponent = text[i] == u'-';
            ++i;
        }
        const int expStart = i;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            // Accumulation stops once the exponent reaches 100000, so a long run of digits cannot
            // overflow it. The remaining digits are still consumed, otherwise the end-of-text test
            // would fail for the wrong reason.
            if (exponent < 100000)
                exponent = exponent * 10 + text[i].digitValue();
            ++i;
        }
        if (i == expStart)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    // Anything left over refuses the text, such as the second point of "1.500.000" or the inner
    // minus of "1-5".
    if (i != n)
        return std::nullopt;
    // "0.05" arrives here as "005" and leaves as "5"; the count of fraction digits is kept apart,
    // so its exponent is still -2.
    int lead = 0;
    while (lead < digits.size() && digits[lead] == u'0')
        ++lead;
    value.digits = digits.mid(lead);
    // Trailing zeros move into the exponent, so the digits stay short.
    int trail = 0;
    while (trail < value.digits.size() && value.digits[value.digits.size() - 1 - trail] == u'0')
        ++trail;
    value.digits.chop(trail);
    // Each zero cut from the end adds one to the exponent and each digit after the point takes one
    // away. "12.50" gathers "1250" with two fraction digits, loses one zero, and becomes "125"
    // with exponent -1.
    exponent += trail - fraction;
    // Zero has a single form without a sign, so "-0" is not refused by the callers that test
    // `negative`.
    if (value.isZero()) {
        value.negative = false;
        value.exponent = 0;
        return value;
    }
    // The magnitude is the place of the decimal point counted from the first digit: 1500 gives 2 +
    // 2 = 4, 0.05 gives -2 + 1 = -1. Testing it instead of the exponent alone also catches a very
    // long run of digits.
    const qint64 magnitude = exponent + value.digits.size();
    if (magnitude > maxExponent || magnitude < -maxExponent)
        return std::nullopt;
    value.exponent = int(exponent);
    return value;
}

// The reading of a money, quantity or percentage cell (see the import's rules): spaces of every
// kind removed, commas read as points, every character but digits, ".", "-", "e", "E" and "+"
// removed; then an exact decimal, else the shortest form of a floating-point reading.
std::optional<Decimal> readDecimal(const QString& cell)
{
    // Letters around a number are dropped here, so "2,5 kg" is read as "2.5". Prices go through
    // plainPrice first, which refuses such text.
    QString cleaned;
    cleaned.reserve(cell.size());
    for (const QChar c : cell) {
        if (c.isSpace() || c == QChar(0x00A0) || c == QChar(0x202F))
            continue;
        const QChar k = c == u',' ? QChar(u'.') : c;
        if ((k.isDigit() && k.unicode() < 128) || k == u'.' || k == u'-' || k == u'e' || k == u'E' || k == u'+')
            cleaned += k;
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    if (std::optional<Decimal> exact = exactDecimal(cleaned))
        return exact;
    bool ok = false;
    const double floating = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(floating))
        return std::nullopt;
    // The result goes back through exactDecimal so that the magnitude limit and the single form of
    // zero hold for it too: ".5" is read as 0.5, printed as "0.5" and becomes "5" with exponent
    // -1. A value such as 1e50 is refused a second time.
    return exactDecimal(QString::number(floating, 'g', QLocale::FloatingPointShortest));
}

// A price cell written as a plain amount, without the currency's code or sign: digits, spaces
// (of every kind), at most one decimal mark ("," or ".") and the organisation currency's code or
// sign in any case ("1 500", "1500 FCFA", "12,50 EUR"). Anything else ("1/2", "2 x 500", "1-500",
// "4.5E3") is no price whatever digits it holds: none.
std::optional<QString> plainPrice(const QString& cell, const Currency& currency)
{
    // The code and the sign are taken out wherever they stand in the cell; a currency whose sign
    // is blank has only its code removed.
    QString rest = cell;
    for (const QString& mark : { currency.code, currency.symbol })
        if (!mark.trimmed().isEmpty())
            rest.remove(mark.trimmed(), Qt::CaseInsensitive);
    int digits = 0;
    int marks = 0;
    for (const QChar c : rest) {
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == u'.' || c == u',')
            ++marks;
        else if (!c.isSpace() && c != QChar(0x00A0) && c != QChar(0x202F))
            return std::nullopt;
    }
    // A cell holding only the currency's code has no digit and is no price. Two marks, as in
    // "1.500,00", are refused instead of guessing which one is decimal. A minus sign was already
    // refused in the loop above.
    if (digits == 0 || marks > 1)
        return std::nullopt;
    return rest;
}

// The decimals a cell's text writes once its exponent is applied: "1.500" writes 3, "12,5" 1,
// "4.5E3" none. A price in a currency is exact at the currency's decimals or refused, never
// rounded: in FCFA "1.500" or "1.000" is a separator of thousands or a fraction the currency does
// not have, and neither is a price.
qint64 writtenDecimals(const QString& cell)
{
    // The count comes from the text because a Decimal has lost its trailing zeros: there "1.000"
    // is simply 1, with nothing left to show that three decimals were written.
    qint64 fraction = 0;
    qsizetype i = 0;
    while (i < cell.size() && cell[i] != u'.' && cell[i] != u',' && cell[i] != u'e' && cell[i] != u'E')
        ++i;
    if (i < cell.size() && (cell[i] == u'.' || cell[i] == u',')) {
        // Spaces inside the fraction are passed over without being counted, as readDecimal drops
        // them: "12,5 0" writes two decimals.
        for (++i; i < cell.size() && (cell[i].isDigit() || cell[i].isSpace()); ++i)
            fraction += cell[i].isDigit() ? 1 : 0;
    }
    while (i < cell.size() && cell[i] != u'e' && cell[i] != u'E')
        ++i;
    qint64 exponent = 0;
    if (i < cell.size()) {
        bool negative = false;
        if (++i < cell.size() && (cell[i] == u'-' || cell[i] == u'+'))
            negative = cell[i++] == u'-';
        for (; i < cell.size() && cell[i].isDigit() && exponent < 100000; ++i)
            exponent = exponent * 10 + cell[i].digitValue();
        if (negative)
            exponent = -exponent;
    }
    // A positive exponent moves the mark to the right and uses up decimals, a negative one adds
    // some: "4.5E3" gives 1 - 3, raised to 0, and "4.5E-2" gives 1 + 2 = 3.
    return std::max<qint64>(fraction - exponent, 0);
}

// The value × 10^power rounded to the nearest integer, halves away from zero; none when it does
// not fit in 64 bits.
std::optional<qint64> scaledRounded(const Decimal& value, int power)
{
    if (value.isZero())
        return 0;
    // Multiplying by a power of ten only changes the exponent. At zero or above, zeros are
    // appended: 1500 ("15", exponent 2) at power 2 has shift 4 and gives "150000". Below zero,
    // that many digits are cut from the end.
    const int shift = value.exponent + power;
    QString whole;
    bool roundUp = false;
    if (shift >= 0) {
        whole = value.digits + QString(shift, u'0');
    } else {
        // `keep` is the number of digits before the cut, and the first digit after it decides the
        // rounding. 1.2345 at power 3 has shift -1 and keep 4: "1234" followed by 5 gives 1235.
        // With keep 0 no digit stays but the value may still round up to 1, as 0.5 does at power
        // 0. With keep below 0 the scaled value is under a tenth and gives 0.
        const int keep = int(value.digits.size()) + shift;
        if (keep > 0)
            whole = value.digits.left(keep);
        roundUp = keep >= 0 && value.digits[keep].digitValue() >= 5;
    }
    // Eighteen digits fit in a qint64 even after the rounding adds one; a longer number may not,
    // so it is refused before toLongLong.
    if (whole.size() > 18)
        return std::nullopt;
    qint64 result = whole.isEmpty() ? 0 : whole.toLongLong();
    if (roundUp)
        ++result;
    // The sign is applied after the rounding, which is what sends halves away from zero on both
    // sides: -1.5 at power 0 gives -2.
    return value.negative ? -result : result;
}

// Compares the value with the whole number `bound` (0 or more): −1, 0 or 1.
int compareWith(const Decimal& value, qint64 bound)
{
    // A negative Decimal is not zero, so it lies below any bound of 0 or more.
    if (value.negative)
        return -1;
    // Exact at three decimals for anything this small; a larger value is larger than any bound.
    const std::optional<qint64> thousandths = scaledRounded(value, 3);
    if (!thousandths)
        return 1;
    const qint64 boundThousandths = bound * 1000;
    if (*thousandths != boundThousandths)
        return *thousandths < boundThousandths ? -1 : 1;
    // Equal at three decimals: anything below the third decimal decides.
    const std::optional<qint64> fine = scaledRounded(value, 12);
    if (!fine)
        return 1;
    // 100.0004 and 100 both give 100000 thousandths. At twelve decimals the first is
    // 100000400000000 against 100000000000000, so it is found greater than 100; 99.9996 is found
    // smaller in the same way.
    const qint64 boundFine = bound * 1'000'000'000'000;
    return *fine == boundFine ? 0 : (*fine < boundFine ? -1 : 1);
}

// The two strings run in parallel: a letter found at an index of `accented` is replaced by the
// letter at the same index of `plain`. An addition must go to the same place in both.
const QString accented = QStringLiteral("àâäáãéèêëíìîïóòôöõúùûüçñ");
const QString plain = QStringLiteral("aaaaaeeeeiiiiooooouuuucn");

// Reads one sheet row by column instead of by cell position. It holds pointers only, so the row
// and the positions must outlive it; analyze builds one for each sheet row it visits.
struct Cells {
    const XlsxRow* row;
    const std::vector<int>* positions;

    std::optional<QString> operator()(ImportColumn column) const
    {
        const int position = (*positions)[std::size_t(column)];
        // A column the header does not have (position -1) and a row that stops before the column
        // both read as an empty cell, so callers need no separate test.
        if (position < 0 || position >= row->size())
            return std::nullopt;
        return row->at(position);
    }
};

// Used for messages: the star that marks a required column in the sheet is cut, so "Prix de vente
// *" is shown as "Prix de vente". Other labels pass unchanged.
QString withoutStar(const QString& label)
{
    QString text = label;
    if (text.endsWith(QStringLiteral(" *")))
        text.chop(2);
    return text;
}

// The enumerator's value is the index into the table, so the entries of importColumns must stay in
// the order of ImportColumn's values.
const ImportColumnInfo& infoOf(ImportColumn column)
{
    return importColumns()[std::size_t(column)];
}

QString quoted(const QString& prefix, const QString& cell, const QString& suffix)
{
    return prefix + QStringLiteral("« ") + cell + QStringLiteral(" »") + suffix;
}

} // namespace

// Each entry gives the column, its label, its hint, its width in the template, whether it is
// required, and the other titles accepted for it. Those titles must be written in the form
// normalizeImportHeader returns (lower case, no accent, space or sign), because they are compared
// with its result as they stand. A new or moved entry must also follow the enumeration's order and
// be carried into the example rows of templateWorkbook. The table is built on the first call and
// the reference stays valid afterwards.
const std::vector<ImportColumnInfo>& importColumns()
{
    static const std::vector<ImportColumnInfo> columns = {
        { ImportColumn::name, QStringLiteral("Nom *"), QStringLiteral("Nom du produit ou du service (obligatoire)."), 32,
          true, { "nom", "designation", "libelle", "produit", "article" } },
        { ImportColumn::category, QStringLiteral("Catégorie"), QStringLiteral("Créée automatiquement si elle n'existe pas."),
          20, false, { "categorie", "famille", "rayon" } },
        { ImportColumn::type, QStringLiteral("Type"),
          QStringLiteral("« Produit » (stocké) ou « Service » (non stocké). Produit par défaut."), 11, false,
          { "type", "nature" } },
        { ImportColumn::sku, QStringLiteral("Référence"), QStringLiteral("Référence interne (unique)."), 14, false,
          { "reference", "ref", "sku", "codeinterne" } },
        { ImportColumn::barcode, QStringLiteral("Code-barres"),
          QStringLiteral("EAN / code-barres (unique). Saisir la colonne en texte pour garder les zéros."), 18, false,
          { "codebarres", "codebarre", "ean", "gencod" } },
        { ImportColumn::unit, QStringLiteral("Unité"), QStringLiteral("pce, kg, L, m, bte, h (symbole ou nom). Pièce par défaut."),
          9, false, { "unite", "unitedemesure" } },
        { ImportColumn::salePrice, QStringLiteral("Prix de vente *"),
          QStringLiteral("Prix de vente TTC, en unités de la devise (ex. 4500)."), 15, true,
          { "prixdevente", "prixvente", "pv", "prix" } },
        { ImportColumn::purchasePrice, QStringLiteral("Prix d'achat"), QStringLiteral("Coût d'achat unitaire (ex. 3800)."), 13,
          false, { "prixdachat", "prixachat", "pa", "cout", "coutdachat" } },
        { ImportColumn::promoPrice, QStringLiteral("Prix promo"), QStringLiteral("Prix promotionnel, inférieur au prix de vente."),
          12, false, { "prixpromo", "promo", "prixpromotionnel" } },
        { ImportColumn::tax, QStringLiteral("TVA (%)"),
          QStringLiteral("Taux de taxe en pourcentage (ex. 19,25). Taux par défaut de l'établissement si vide."), 9, false,
          { "tva", "taxe", "tauxdetaxe", "tauxtva" } },
        { ImportColumn::initialStock, QStringLiteral("Stock initial"),
          QStringLiteral("Quantité en stock à l'import (produits uniquement). Décimales permises (ex. 2,5 kg)."), 13, false,
          { "stockinitial", "stock", "quantite", "qte" } },
        { ImportColumn::minStock, QStringLiteral("Stock minimum"), QStringLiteral("Seuil d'alerte de stock bas."), 14, false,
          { "stockminimum", "stockmin", "seuil", "seuildalerte" } },
        { ImportColumn::description, QStringLiteral("Description"), QStringLiteral("Texte libre."), 30, false,
          { "description", "commentaire", "notes" } },
    };
    return columns;
}

// Reduces a text to the letters a to z and the digits, so that titles match whatever their case,
// accents, spaces or signs: "Prix d'achat" becomes "prixdachat" and "TVA (%)" becomes "tva". Type
// cells and unit names are compared through it too. A text without any such character gives an
// empty result.
QString normalizeImportHeader(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text.toLower()) {
        QChar k = c;
        const qsizetype at = accented.indexOf(c);
        if (at >= 0)
            k = plain[at];
        if ((k >= u'a' && k <= u'z') || (k >= u'0' && k <= u'9'))
            result += k;
    }
    return result;
}

// Returns copies in sheet order. import dereferences the draft of each row returned here, so a row
// may count as valid only when its draft is set.
std::vector<ImportRow> ImportPreview::valid() const
{
    std::vector<ImportRow> rowsFound;
    for (const ImportRow& row : rows) {
        if (row.isValid())
            rowsFound.push_back(row);
    }
    return rowsFound;
}

// The complement of valid(), also copied in sheet order: a row of the preview is in exactly one of
// the two lists.
std::vector<ImportRow> ImportPreview::invalid() const
{
    std::vector<ImportRow> rowsFound;
    for (const ImportRow& row : rows) {
        if (!row.isValid())
            rowsFound.push_back(row);
    }
    return rowsFound;
}

// The catalogue service and the logger are built on the same database as the import, so what they
// write through it belongs to the transaction import opens.
ProductImportService::ProductImportService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_catalog(database, clock)
    , m_logger(database, clock)
{
}

// Throws for what makes the whole file unusable: no content, a required column absent, too many
// rows, no product row. A fault in a single row goes to that row's errors instead, and the reading
// continues so that one pass reports them all. The numbered steps share the local values of the
// row, and the later ones rely on the error list being complete.
ImportPreview ProductImportService::analyze(const AppSession& session, const QByteArray& workbook)
{
    session.require(QStringLiteral("catalog.create"));
    // The reader's refusals are ValidationExceptions carrying their translated message.
    const QList<XlsxRow> sheet = readXlsxSheet(workbook);

    // The header is the first row with any filled cell, so empty rows above it do no harm, but a
    // title line above it would be taken for the header.
    qsizetype headerIndex = -1;
    for (qsizetype i = 0; i < sheet.size() && headerIndex < 0; ++i) {
        for (const std::optional<QString>& cell : sheet[i]) {
            if (cell) {
                headerIndex = i;
                break;
            }
        }
    }
    if (headerIndex < 0)
        throw ValidationException(tr(QStringLiteral("Le fichier est vide.")));

    // Each header cell, left to right, goes to the first free column accepting it.
    const std::vector<ImportColumnInfo>& columns = importColumns();
    // Indexed like the column table; -1 means that no header cell was recognised for the column.
    std::vector<int> positions(columns.size(), -1);
    const XlsxRow& header = sheet[headerIndex];
    for (qsizetype cellIndex = 0; cellIndex < header.size(); ++cellIndex) {
        if (!header[cellIndex])
            continue;
        const QString key = normalizeImportHeader(*header[cellIndex]);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A column already matched is passed over, so when a title appears twice the leftmost
            // cell keeps the column and the second one is ignored. Titles that match nothing are
            // ignored as well.
            if (positions[c] >= 0)
                continue;
            if (columns[c].aliases.contains(key) || normalizeImportHeader(columns[c].label) == key) {
                positions[c] = int(cellIndex);
                break;
            }
        }
    }
    // All the absent columns are gathered before throwing, so the user can correct the header in
    // one go.
    QStringList missing;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c].required && positions[c] < 0)
            missing << columns[c].label;
    }
    if (!missing.isEmpty())
        throw ValidationException(tr(QStringLiteral("Colonnes obligatoires absentes : {a}. Utilisez le modèle fourni."),
                                     { { QStringLiteral("a"), missing.join(QStringLiteral(", ")) } }));

    // What the rows are compared against, read once.
    const Currency currency = session.currency();
    const int decimals = currency.decimals;
    const std::vector<Unit> units = m_catalog.units();
    QStringList unitSymbols;
    // Runs parallel to `units`: the normalised name at an index belongs to the unit at that index.
    std::vector<QString> unitNames;
    for (const Unit& unit : units) {
        unitSymbols << unit.symbol;
        unitNames.push_back(normalizeImportHeader(unit.name));
    }
    const qint64 defaultTaxBp = defaultTaxRateBp(m_database, session.establishment.id);
    QSet<QString> existingNames;
    QSet<QString> existingSkus;
    QSet<QString> existingBarcodes;
    for (const SqlRow& row : m_database.connection().select(
             QStringLiteral("SELECT name, sku, barcode FROM products WHERE establishment_id = ? AND deleted_at IS NULL"),
             { session.establishment.id })) {
        // These keys must be built exactly as step 10 builds those of the sheet: names trimmed and
        // lower-cased, references lower-cased, barcodes unchanged. A difference on one side would
        // let duplicates through.
        existingNames.insert(row.value(QStringLiteral("name")).toString().trimmed().toLower());
        const QVariant sku = row.value(QStringLiteral("sku"));
        // A product without a reference adds no key, since several products may have none; the
        // same goes for barcodes below.
        if (!sku.isNull())
            existingSkus.insert(sku.toString().toLower());
        const QVariant barcode = row.value(QStringLiteral("barcode"));
        if (!barcode.isNull())
            existingBarcodes.insert(barcode.toString());
    }
    QSet<QString> existingCategories;
    for (const SqlRow& row : m_database.connection().select(
             QStringLiteral("SELECT name FROM categories WHERE establishment_id = ? AND deleted_at IS NULL"),
             { session.establishment.id }))
        existingCategories.insert(row.value(QStringLiteral("name")).toString().trimmed().toLower());

    ImportPreview preview;
    // These three map a key to the sheet line where it was first met, which the duplicate messages
    // quote.
    QHash<QString, int> seenNames;
    QHash<QString, int> seenSkus;
    QHash<QString, int> seenBarcodes;
    QSet<QString> addedCategories;

    for (qsizetype index = headerIndex + 1; index < sheet.size(); ++index) {
        const Cells cell { &sheet[index], &positions };
        // Only recognised columns count, so a row filled solely under unknown titles is skipped as
        // blank. Skipped rows do not count toward the row limit.
        bool blank = true;
        for (std::size_t c = 0; c < columns.size() && blank; ++c) {
            if (cell(ImportColumn(c)))
                blank = false;
        }
        if (blank)
            continue;
        // Tested before the row is added, so exactly importMaxRows rows pass and the next one
        // refuses the file. Rows with errors count too.
        if (preview.rows.size() >= std::size_t(importMaxRows))
            throw ValidationException(tr(QStringLiteral("Le fichier dépasse {a} produits : découpez-le en plusieurs fichiers."),
                                         { { QStringLiteral("a"), importMaxRows } }));

        ImportRow row;
        row.line = int(index) + 1;
        QStringList& errors = row.errors;

        // 1. Name.
        const std::optional<QString> name = cell(ImportColumn::name);
        // A missing name adds an error, and step 15 dereferences `name` only when there is none.
        if (!name)
            errors << QStringLiteral("Nom manquant.");
        else if (name->size() > productNameLength)
            errors << QStringLiteral("Nom trop long (200 caractères au plus).");

        // 2. Money.
        auto money = [&](ImportColumn column) -> std::optional<qint64> {
            // An empty cell and a refused one both return none, but only the refused one adds an
            // error. A required price therefore needs its own test of the cell.
            const std::optional<QString> text = cell(column);
            if (!text)
                return std::nullopt;
            const std::optional<QString> plain = plainPrice(*text, currency);
            const std::optional<Decimal> value = plain ? readDecimal(*plain) : std::nullopt;
            std::optional<qint64> minor;
            // At two decimals "12,50" writes 2, is held as "125" with exponent -1, and gives 1250.
            // At no decimals "1.000" writes 3 and is refused although its value is a whole number.
            if (value && !value->negative && writtenDecimals(*plain) <= decimals)
                minor = scaledRounded(*value, decimals);
            // An amount outside the application's bounds is reported with the same message as an
            // unreadable one.
            if (minor && !Bounds::isAmount(*minor))
                minor.reset();
            if (!minor)
                errors << quoted(withoutStar(infoOf(column).label) + QStringLiteral(" invalide : "), *text,
                                 QStringLiteral("."));
            return minor;
        };
        const std::optional<qint64> sale = money(ImportColumn::salePrice);
        // The lambda says nothing of an empty cell, so the absence is reported here. With this
        // line, a row without errors is sure to have a sale price.
        if (!cell(ImportColumn::salePrice))
            errors << withoutStar(infoOf(ImportColumn::salePrice).label) + QStringLiteral(" manquant.");
        const std::optional<qint64> purchase = money(ImportColumn::purchasePrice);
        const std::optional<qint64> promo = money(ImportColumn::promoPrice);

        // 3. Promo against sale.
        if (sale && promo && *promo > *sale)
            errors << QStringLiteral("Le prix promo dépasse le prix de vente.");
        else if (sale && promo && *promo == *sale)
            errors << QStringLiteral("Le prix promotionnel doit être inférieur au prix de vente.");

        // 4. Tax.
        qint64 taxBp = defaultTaxBp;
        // An empty cell keeps the establishment's default rate, while a written 0 gives a rate of
        // 0.
        if (const std::optional<QString> tax = cell(ImportColumn::tax)) {
            QString withoutPercent = *tax;
            withoutPercent.remove(u'%');
            const std::optional<Decimal> value = readDecimal(withoutPercent);
            std::optional<qint64> rate;
            if (value && !value->negative && compareWith(*value, 100) <= 0) {
                // A percentage-formatted cell is stored as its fraction: 0.1925 means 19.25 %.
                const bool fraction = !value->isZero() && compareWith(*value, 1) < 0 && tax->contains(u'.')
                                      && !tax->contains(u'%');
                // The rate is in hundredths of a percent. "19,25" is scaled by 10^2 to 1925, and
                // the fraction "0.1925" by 10^4 to the same 1925. The point is what tells a
                // fraction: "0,5" typed with a comma, or "0.5%", stays half a percent and gives
                // 50.
                rate = scaledRounded(*value, fraction ? 4 : 2);
            }
            if (rate)
                taxBp = *rate;
            else
                errors << quoted(QStringLiteral("TVA invalide : "), *tax, QStringLiteral(" (pourcentage entre 0 et 100)."));
        }

        // 5. Type.
        QString type = QStringLiteral("physical");
        if (const std::optional<QString> typeCell = cell(ImportColumn::type)) {
            // Only the beginning of the normalised text is compared, so "Services", "SERVICE" and
            // "Prestation" all give a service. An unknown word leaves the type at physical, but
            // its error keeps the row from getting a draft.
            const QString key = normalizeImportHeader(*typeCell);
            if (key.startsWith(QStringLiteral("serv")) || key.startsWith(QStringLiteral("prest")))
                type = QStringLiteral("service");
            else if (!(key.startsWith(QStringLiteral("prod")) || key.startsWith(QStringLiteral("art"))
                       || key.startsWith(QStringLiteral("phys")) || key.startsWith(QStringLiteral("march"))))
                errors << quoted(QStringLiteral("Type inconnu : "), *typeCell, QStringLiteral(" (Produit ou Service)."));
        }

        // 6. Unit.
        std::optional<QString> unitId;
        if (const std::optional<QString> unitCell = cell(ImportColumn::unit)) {
            const QString key = normalizeImportHeader(*unitCell);
            // The first unit whose symbol matches in any case, or whose normalised name matches,
            // is taken. Its own symbol is shown in the preview, not the text typed. An empty cell
            // leaves the unit unset in the draft.
            for (std::size_t u = 0; u < units.size(); ++u) {
                if (units[u].symbol.compare(*unitCell, Qt::CaseInsensitive) == 0 || unitNames[u] == key) {
                    unitId = units[u].id;
                    row.unitSymbol = units[u].symbol;
                    break;
                }
            }
            if (!unitId)
                errors << quoted(QStringLiteral("Unité inconnue : "), *unitCell,
                                 QStringLiteral(" (") + unitSymbols.join(QStringLiteral(", ")) + QStringLiteral(")."));
        }

        // 7. Quantities.
        auto quantity = [&](ImportColumn column) -> qint64 {
            // An empty cell means zero without an error. A refused one also returns zero, but its
            // error keeps that zero from being imported.
            const std::optional<QString> text = cell(column);
            if (!text)
                return 0;
            const std::optional<Decimal> value = readDecimal(*text);
            std::optional<qint64> thousandths;
            if (value && !value->negative)
                thousandths = scaledRounded(*value, 3);
            if (thousandths && !Bounds::isQuantity(*thousandths))
                thousandths.reset();
            if (!thousandths) {
                errors << quoted(infoOf(column).label + QStringLiteral(" invalide : "), *text, QStringLiteral("."));
                return 0;
            }
            return *thousandths;
        };
        const qint64 initialStock = quantity(ImportColumn::initialStock);
        const qint64 minStock = quantity(ImportColumn::minStock);

        // 8. A service holds no stock.
        if (type == QStringLiteral("service") && initialStock > 0)
            errors << QStringLiteral("Un service n'a pas de stock.");

        // 9. Barcode.
        std::optional<QString> barcode = cell(ImportColumn::barcode);
        if (barcode) {
            // A long code shown in scientific notation, such as "6.15E+12", has lost its last
            // digits, so it cannot be rebuilt and the row is refused.
            if (barcode->contains(QStringLiteral("E+")) || barcode->contains(QStringLiteral("e+")))
                errors << QStringLiteral("Code-barres déformé par Excel (« ") + *barcode
                              + QStringLiteral(" ») : formatez la colonne en texte.");
            // A code stored as a number can arrive with ".0" at its end: "12345670.0" becomes
            // "12345670". This comes before the checks below so that they, the uniqueness test and
            // the draft all see the same code.
            if (barcode->size() > 2 && barcode->endsWith(QStringLiteral(".0"))) {
                const QStringView digits = QStringView(*barcode).chopped(2);
                if (std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
                    barcode = digits.toString();
            }
            // The catalogue would refuse it at the import: said on its row.
            if (const std::optional<QString> refusal = barcodeRefusal(*barcode))
                errors << *refusal;
            // A wrong check digit may be the shop's own code: imported, and said.
            else if (const std::optional<int> expected = expectedEanCheckDigit(*barcode))
                row.warnings << QStringLiteral("Code-barres « ") + *barcode
                                    + QStringLiteral(" » : le dernier chiffre de ce code EAN devrait être ")
                                    + QString::number(*expected) + QStringLiteral(" ; vérifiez le code.");
        }

        // 10–12. Uniqueness against the establishment and the rows above; a key is recorded the
        // first time it is met, valid row or not.
        auto unique = [&](const QString& key, const QString& shown, const QSet<QString>& existing, QHash<QString, int>& seen,
                          const QString& existingMessage, const QString& duplicatePrefix) {
            // Both tests run, so a key can be reported as used in the catalogue and repeated in
            // the sheet. `seen` keeps the first line only: a third occurrence still refers to the
            // first.
            if (existing.contains(key))
                errors << existingMessage.arg(shown);
            const auto earlier = seen.constFind(key);
            if (earlier != seen.constEnd())
                errors << duplicatePrefix + QString::number(*earlier) + QStringLiteral(").");
            else
                seen.insert(key, row.line);
        };
        if (name)
            unique(name->trimmed().toLower(), *name, existingNames, seenNames, QStringLiteral("Un produit « %1 » existe déjà."),
                   QStringLiteral("Nom en double (ligne "));
        const std::optional<QString> sku = cell(ImportColumn::sku);
        if (sku)
            unique(sku->toLower(), *sku, existingSkus, seenSkus, QStringLiteral("Référence « %1 » déjà utilisée."),
                   QStringLiteral("Référence en double (ligne "));
        if (barcode)
            unique(*barcode, *barcode, existingBarcodes, seenBarcodes, QStringLiteral("Code-barres « %1 » déjà utilisé."),
                   QStringLiteral("Code-barres en double (ligne "));

        // 13. Texts within their columns' lengths, as the catalogue's save checks them.
        for (const ImportColumn column : { ImportColumn::sku, ImportColumn::barcode, ImportColumn::description }) {
            // The text of the cell is measured as it was read, barcode included, before any ".0"
            // was removed.
            if (const std::optional<QString> text = cell(column); text && text->size() > Bounds::maxText)
                errors << QStringLiteral("Texte trop long dans « ") + withoutStar(infoOf(column).label)
                              + QStringLiteral(" » (10 000 caractères au plus).");
        }
        row.category = cell(ImportColumn::category);
        if (row.category && row.category->trimmed().size() > categoryNameLength) {
            errors << QStringLiteral("Catégorie trop longue (120 caractères au plus).");
            // Clearing the category keeps the refused text out of the preview and of step 14.
            row.category.reset();
        }

        // 14. Category.
        if (row.category) {
            const QString trimmed = row.category->trimmed();
            const QString key = trimmed.toLower();
            // A category is announced only by a row without errors, because import creates
            // categories for valid rows alone. If an invalid row names it first, a later valid one
            // still adds it. A new check must therefore come before this step. Names are compared
            // trimmed and lower-cased, and the first spelling met is the one shown.
            if (!existingCategories.contains(key) && errors.isEmpty() && !addedCategories.contains(key)) {
                addedCategories.insert(key);
                preview.newCategories << trimmed;
            }
        }

        // 15. The draft.
        if (errors.isEmpty()) {
            // With no error recorded, the name and the sale price are known to be set, which
            // allows the dereferences below. The category stays out of the draft: import resolves
            // it from row.category, since it may not exist yet.
            ProductDraft draft;
            draft.name = *name;
            draft.sku = sku;
            draft.barcode = barcode;
            draft.description = cell(ImportColumn::description);
            draft.unitId = unitId;
            draft.productType = type;
            draft.purchasePrice = purchase.value_or(0);
            draft.salePrice = *sale;
            draft.promoPrice = promo;
            draft.taxRateBp = taxBp;
            draft.minStock = minStock;
            draft.isActive = true;
            draft.initialStock = type == QStringLiteral("physical") ? initialStock : 0;
            row.draft = std::move(draft);
        }
        // Rows with errors are kept too, without a draft, so that the preview can show them beside
        // the valid ones.
        preview.rows.push_back(std::move(row));
    }
    if (preview.rows.empty())
        throw ValidationException(tr(QStringLiteral("Aucun produit trouvé sous la ligne d'en-tête.")));
    return preview;
}

// Writes the valid rows of a preview and ignores the others. The permission is checked again
// because this is a separate call from analyze. The catalogue service checks every draft again
// before it writes products, so a reference or barcode taken since the analysis refuses the
// import, and the categories already created in the transaction are undone with it.
ImportResult ProductImportService::import(const AppSession& session, const ImportPreview& preview)
{
    session.require(QStringLiteral("catalog.create"));
    const std::vector<ImportRow> rows = preview.valid();
    if (rows.empty())
        throw ValidationException(tr(QStringLiteral("Aucun produit valide à importer.")));

    // All or nothing: one transaction whose rows take no savepoint each.
    return m_database.connection().allOrNothing([&] {
        // Read again inside the transaction instead of relying on the preview's list of new
        // categories, so one created since the analysis is reused. When several names give the
        // same key, the one with the highest rowid replaces the others.
        QHash<QString, QString> categories;
        for (const SqlRow& row : m_database.connection().select(
                 QStringLiteral("SELECT id, name FROM categories WHERE establishment_id = ? AND deleted_at IS NULL "
                                "ORDER BY rowid"),
                 { session.establishment.id }))
            categories.insert(row.value(QStringLiteral("name")).toString().trimmed().toLower(),
                              row.value(QStringLiteral("id")).toString());
        ImportResult result;
        // The categories first, each when a row first names it; then every product in one pass.
        std::vector<ProductDraft> drafts;
        drafts.reserve(rows.size());
        for (const ImportRow& row : rows) {
            ProductDraft& draft = drafts.emplace_back(*row.draft);
            // The category comes from the row's text alone; an identifier already present in the
            // draft is discarded.
            draft.categoryId = std::nullopt;
            if (row.category) {
                const QString trimmed = row.category->trimmed();
                const QString key = trimmed.toLower();
                auto found = categories.constFind(key);
                // The new identifier goes into the map at once, so later rows with the same name
                // reuse it and the category is created and counted a single time.
                if (found == categories.constEnd()) {
                    const Category created = m_catalog.createCategory(session, trimmed);
                    found = categories.insert(key, created.id);
                    ++result.categories;
                }
                draft.categoryId = *found;
            }
        }
        // One call for all the drafts: the catalogue service then sees the whole list, counts a
        // reference or barcode taken by an earlier draft as used, and writes the rows in a few
        // statements.
        result.products = int(m_catalog.createProducts(session, drafts).size());
        nlohmann::ordered_json values;
        values["products"] = result.products;
        values["categories"] = result.categories;
        // One entry sums up the import with its two counts, beside the "create" entry of each
        // product. It is written inside the transaction, so a failed import leaves none.
        m_logger.log(session, QStringLiteral("import"), QStringLiteral("product"), { .newValues = values });
        return result;
    });
}

// Builds the blank file offered to users: a sheet with the header and two example rows, and a
// sheet of instructions. Both take their labels from the column table, and normalizeImportHeader
// drops the star of the required ones, so analyze recognises the header as it is written here.
QByteArray ProductImportService::templateWorkbook()
{
    const std::vector<ImportColumnInfo>& columns = importColumns();
    XlsxSheet products;
    products.name = QStringLiteral("Produits");
    QList<QVariant> header;
    for (const ImportColumnInfo& column : columns) {
        header << column.label;
        products.columnWidths << column.width;
    }
    products.rows << header;
    // The values are placed by position and must follow the order of the column table, with an
    // empty QVariant for a cell left blank. The barcode is given as text, as the column's hint
    // asks, so that leading zeros would be kept.
    products.rows << QList<QVariant> { QStringLiteral("Riz parfumé 5 kg"), QStringLiteral("Épicerie"), QStringLiteral("Produit"),
                                       QStringLiteral("RIZ-5"), QStringLiteral("6151100000017"), QStringLiteral("pce"), 4500,
                                       3800, QVariant(), 0, 40, 10, QStringLiteral("Sac de 5 kg") };
    products.rows << QList<QVariant> { QStringLiteral("Livraison à domicile"), QStringLiteral("Services"),
                                       QStringLiteral("Service"), QVariant(), QVariant(), QVariant(), 1000, QVariant(),
                                       QVariant(), 19.25, QVariant(), QVariant(), QVariant() };

    XlsxSheet instructions;
    instructions.name = QStringLiteral("Instructions");
    instructions.columnWidths = { 18, 110 };
    instructions.rows << QList<QVariant> { QStringLiteral("Colonne"), QStringLiteral("Contenu") };
    // The hints come from the same table as the header, so a new column is explained here without
    // further change.
    for (const ImportColumnInfo& column : columns)
        instructions.rows << QList<QVariant> { column.label, column.hint };
    instructions.rows << QList<QVariant> {};
    instructions.rows << QList<QVariant> {
        QStringLiteral("Remarques"),
        QStringLiteral("Les colonnes marquées * sont obligatoires. Remplacez les deux lignes d'exemple par vos produits.")
    };
    instructions.rows << QList<QVariant> { QString(), QStringLiteral("Une ligne par produit, sans ligne vide au milieu. "
                                                                     "L'ordre des colonnes peut changer : elles sont "
                                                                     "reconnues par leur titre.") };
    instructions.rows << QList<QVariant> { QString(), QStringLiteral("Les montants se saisissent sans symbole monétaire. "
                                                                     "Un produit déjà présent (même nom, référence ou "
                                                                     "code-barres) est signalé et non importé.") };
    return buildXlsx({ products, instructions });
}
