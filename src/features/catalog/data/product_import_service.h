#pragma once

// Products from a spreadsheet: `analyze` reads a workbook filled in from the template, checks every
// row and returns a preview without writing; `import` creates, in one transaction, the products of
// the preview's valid rows and the categories they name that do not exist yet; `templateWorkbook`
// gives the workbook users fill in.
//
// Contract
//   - Both `analyze` and `import` require "catalog.create" before reading or writing anything.
//   - The import only creates: a row naming an existing product (same name, reference or barcode)
//     is an error of that row, never an update.
//   - A failure anywhere in `import` rolls the whole import back (products, categories, stock
//     movements and audit entries): either every valid row is created or none is.
//   - The import writes its products in one pass through the catalogue (CatalogService::
//     createProducts): the same checks and rows as one product created at a time.
//   - Row messages are French and shown as they are; whole-file refusals are translated.
//   - An analysis costs a fixed number of queries whatever the number of rows.

#include "features/catalog/data/catalog_service.h"

#include "core/database/app_database.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct AppSession;

// The workbook's columns, in template order.
enum class ImportColumn {
    name,
    category,
    type,
    sku,
    barcode,
    unit,
    salePrice,
    purchasePrice,
    promoPrice,
    tax,
    initialStock,
    minStock,
    description,
};

struct ImportColumnInfo {
    ImportColumn column;
    // The template's header text, also used in messages.
    QString label;
    // The template's "Instructions" line.
    QString hint;
    // The template's column width, in the workbook's character units.
    double width;
    bool required;
    // Header texts accepted for the column, already normalised.
    QStringList aliases;
};

// The 13 columns in order.
const std::vector<ImportColumnInfo>& importColumns();

// A header's comparable form: lower case, accents taken off the letters of
// "àâäáãéèêëíìîïóòôöõúùûüçñ", then everything but a–z and 0–9 removed.
QString normalizeImportHeader(const QString& text);

// One data row of the workbook as analysed.
struct ImportRow {
    // The row's number in the sheet (1 = its first row).
    int line = 0;
    // Problems found, in the order of the checks; empty for a valid row.
    QStringList errors;
    // What the row is imported with but the user should look at (a barcode whose last digit is
    // not its EAN check digit); never keeps the row out.
    QStringList warnings;
    // Present exactly when `errors` is empty; its category is resolved by the import.
    std::optional<ProductDraft> draft;
    // The category cell as read.
    std::optional<QString> category;
    // The symbol of the unit the row's unit cell matched.
    std::optional<QString> unitSymbol;

    bool isValid() const { return errors.isEmpty() && draft.has_value(); }
};

struct ImportPreview {
    // Every non-blank data row in sheet order.
    std::vector<ImportRow> rows;
    // The categories the import will create, each once, as first spelt.
    QStringList newCategories;

    std::vector<ImportRow> valid() const;
    std::vector<ImportRow> invalid() const;
};

struct ImportResult {
    int products = 0;
    int categories = 0;
};

inline constexpr int importMaxRows = 5000;
inline constexpr char importTemplateFileName[] = "modele-import-produits-ostrel.xlsx";

class ProductImportService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit ProductImportService(AppDatabase& database, SystemClock clock = {});

    // Refuses the whole file with a ValidationException: the reader's refusal of a file that is no
    // usable workbook, "Le fichier est vide.", "Colonnes obligatoires absentes : {a}. Utilisez le
    // modèle fourni.", "Le fichier dépasse {a} produits : découpez-le en plusieurs fichiers.",
    // "Aucun produit trouvé sous la ligne d'en-tête.". Writes nothing.
    ImportPreview analyze(const AppSession& session, const QByteArray& workbook);

    // Creates the valid rows of a preview returned by `analyze`; "Aucun produit valide à
    // importer." when there is none. The catalogue's own checks run again on every product.
    ImportResult import(const AppSession& session, const ImportPreview& preview);

    // The template workbook: the "Produits" sheet with its header and two example rows, and the
    // "Instructions" sheet.
    static QByteArray templateWorkbook();

private:
    AppDatabase& m_database;
    CatalogService m_catalog;
    AuditLogger m_logger;
};
