// The import against workbooks of another program: openpyxl writes a filled sheet the way a
// spreadsheet program does (shared strings, number cells, a percentage cell, header aliases and
// the usual mistakes) for the import to read, and reads the downloadable template back.

#include "product_import_test.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The system Python, where Debian's python3-openpyxl lives; empty when it or openpyxl is missing.
QString pythonWithOpenpyxl()
{
    // PATH is searched only when nothing exists at the fixed path, so a system Python without
    // openpyxl ends in the empty result rather than in a second search.
    QString python = QStringLiteral("/usr/bin/python3");
    if (!QFile::exists(python))
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        return {};
    // Python exits with a non-zero code when the module cannot be imported. No answer within 30
    // seconds counts as missing too, so the tests skip instead of failing.
    QProcess probe;
    probe.start(python, { QStringLiteral("-c"), QStringLiteral("import openpyxl") });
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {};
    return python;
}

// Runs `script` with `arguments`; fails the test on a non-zero exit and returns its output.
QString runPython(const QString& python, const QString& script, const QStringList& arguments)
{
    // After -c, Python gives the arguments as sys.argv[1] onwards, where both scripts look for the
    // workbook's path. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QProcess process;
    process.start(python, QStringList { QStringLiteral("-c"), script } + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// An append fills the next row even when it is empty, so the header is on row 3 and the data on
// rows 4, 5 and 7 to 11. F5 is therefore the tax cell of the oil; moving a row means changing that
// address and the line numbers expected below. "Notes" stays the first sheet, so the import has to
// pick out the products' one.
const char* const writeScript = R"PY(
import sys
from openpyxl import Workbook
wb = Workbook()
notes = wb.active
notes.title = "Notes"
notes["A1"] = "Inventaire de janvier"
ws = wb.create_sheet("PRODUITS")
# Two empty rows above the header, columns in their own order and under other names.
ws.append([])
ws.append([])
ws.append(["Désignation", "PRIX", "Qté", "Famille", "Code barre", "TVA", "Unité", "Nature", "Prix HT", "Stock"])
ws.append(["Riz parfumé 5 kg", 4500, 40, "Épicerie", "6151100000017", 0, "pce", "Produit", 99, 7])
ws.append(["Huile 1 L", "1 250 FCFA", 2.5, "épicerie", 6151100000024, 0.1925, "KG", "Marchandise"])
ws["F5"].number_format = "0.00%"
ws.append([])
ws.append(["Coupe homme", 3000, None, "Services", None, "19,25 %", None, "Prestation"])
ws.append(["Sucre", "1.234,56", "-2", None, "6.1511E+12", 120, "sac", "Kit"])
ws.append(["  riz parfumé 5 KG ", 100, None, None, "6151100000017"])
ws.append(["Livraison", 500, 5, None, None, None, None, "Service"])
ws.append([True, 10])
wb.save(sys.argv[1])
)PY";

TEST_F(ProductImportTest, ImportsAWorkbookWrittenByAnotherProgram)
{
    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("produits.xlsx"));
    runPython(python, QString::fromUtf8(writeScript), { path });
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    const ImportPreview preview = m_service->analyze(m_session, file.readAll());
    // ASSERT, since the rows are indexed below. The empty row 6 gives no entry, while rows with
    // mistakes are kept along with their errors.
    ASSERT_EQ(preview.rows.size(), 7u);
    std::vector<int> lines;
    for (const ImportRow& row : preview.rows)
        lines.push_back(row.line);
    EXPECT_EQ(lines, (std::vector<int> { 4, 5, 7, 8, 9, 10, 11 }));

    const ProductDraft& rice = *preview.rows[0].draft;
    // The price comes from "PRIX"; the 99 under "Prix HT" is not taken for it. Stocks are held in
    // thousandths: 40 becomes 40000, and the oil's 2.5 becomes 2500.
    EXPECT_EQ(rice.salePrice, 4500);
    EXPECT_EQ(rice.initialStock, 40000); // "Qté" came first; the second stock column is ignored
    EXPECT_EQ(rice.barcode, QStringLiteral("6151100000017"));
    EXPECT_EQ(preview.rows[0].unitSymbol, QStringLiteral("pce"));
    ASSERT_TRUE(preview.rows[1].isValid()) << preview.rows[1].errors.join(' ').toStdString();
    const ProductDraft& oil = *preview.rows[1].draft;
    EXPECT_EQ(oil.salePrice, 1250);
    EXPECT_EQ(oil.initialStock, 2500);
    // Rates are in basis points: the fraction 0.1925 is 19.25 %, hence 1925. The haircut's text
    // "19,25 %" must reach the same value.
    EXPECT_EQ(oil.taxRateBp, 1925); // a percentage cell is stored as its fraction
    EXPECT_EQ(oil.barcode, QStringLiteral("6151100000024"));
    EXPECT_EQ(preview.rows[1].unitSymbol, QStringLiteral("kg"));
    const ProductDraft& haircut = *preview.rows[2].draft;
    EXPECT_EQ(haircut.productType, QStringLiteral("service"));
    EXPECT_EQ(haircut.taxRateBp, 1925);

    // The row reports all its mistakes, not just the first, and the comparison covers their order,
    // which is not that of the sheet's columns.
    EXPECT_EQ(preview.rows[3].errors,
              (QStringList { QStringLiteral("Prix de vente invalide : « 1.234,56 »."),
                             QStringLiteral("TVA invalide : « 120 » (pourcentage entre 0 et 100)."),
                             QStringLiteral("Type inconnu : « Kit » (Produit ou Service)."),
                             QStringLiteral("Unité inconnue : « sac » (pce, kg, L, bte)."),
                             QStringLiteral("Stock initial invalide : « -2 »."),
                             QStringLiteral("Code-barres déformé par Excel (« 6.1511E+12 ») : formatez la colonne en texte.") }));
    EXPECT_EQ(preview.rows[4].errors, (QStringList { QStringLiteral("Nom en double (ligne 4)."),
                                                     QStringLiteral("Code-barres en double (ligne 4).") }));
    EXPECT_EQ(preview.rows[5].errors, QStringList { QStringLiteral("Un service n'a pas de stock.") });
    // A boolean cell reads as "VRAI": a name like any other.
    ASSERT_TRUE(preview.rows[6].draft);
    EXPECT_EQ(preview.rows[6].draft->name, QStringLiteral("VRAI"));
    // "Épicerie" and "épicerie" make one new category, under the spelling met first.
    EXPECT_EQ(preview.newCategories, (QStringList { QStringLiteral("Épicerie"), QStringLiteral("Services") }));

    const ImportResult result = m_service->import(m_session, preview);
    // The three rows with errors are left out; the rice, the oil, the haircut and "VRAI" are
    // written. Only the first two of these have a stock, hence two movements below.
    EXPECT_EQ(result.products, 4);
    EXPECT_EQ(result.categories, 2);
    EXPECT_EQ(count(QStringLiteral("products")), 4);
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("warehouse_id = ?"), { m_warehouse }), 2);
}

// Prints one JSON object: the sheet names, then an entry for each sheet under its title. An empty
// cell is None in Python and null in JSON. Column letters are counted from A, which works up to 26
// columns; the widest sheet here has 13.
const char* const readScript = R"PY(
import sys, json
from openpyxl import load_workbook
wb = load_workbook(sys.argv[1])
out = {"sheets": wb.sheetnames}
for ws in wb.worksheets:
    rows = [[c for c in row] for row in ws.iter_rows(values_only=True)]
    widths = [ws.column_dimensions[chr(ord("A") + i)].width for i in range(ws.max_column)]
    out[ws.title] = {"rows": rows, "widths": widths, "freeze": ws.freeze_panes,
                     "bold": [bool(c.font and c.font.b) for c in ws[1]]}
print(json.dumps(out, ensure_ascii=False))
)PY";

TEST(ProductImportTemplateTest, OpensInAnotherProgramWithItsTwoSheetsHeadersAndWidths)
{
    const QString python = pythonWithOpenpyxl();
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with openpyxl is not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QString::fromLatin1(importTemplateFileName));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ProductImportService::templateWorkbook());
    // Closing flushes what QFile still buffers, so it has to come before Python opens the
    // workbook.
    file.close();

    const QJsonObject read = QJsonDocument::fromJson(runPython(python, QString::fromUtf8(readScript), { path }).toUtf8()).object();
    EXPECT_EQ(read.value("sheets").toArray(), (QJsonArray { "Produits", "Instructions" }));

    const QJsonObject products = read.value("Produits").toObject();
    const QJsonArray rows = products.value("rows").toArray();
    ASSERT_EQ(rows.size(), 3);
    QJsonArray labels;
    for (const ImportColumnInfo& column : importColumns())
        labels.append(column.label);
    EXPECT_EQ(rows.at(0).toArray(), labels);
    // The comparison is by type as well as by value: the prices must come back as numbers and the
    // barcode as text. The null is the ninth cell, left empty.
    EXPECT_EQ(rows.at(1).toArray(),
              (QJsonArray { "Riz parfumé 5 kg", "Épicerie", "Produit", "RIZ-5", "6151100000017", "pce", 4500, 3800,
                            QJsonValue(), 0, 40, 10, "Sac de 5 kg" }));
    EXPECT_EQ(rows.at(2).toArray().at(9).toDouble(), 19.25);
    EXPECT_EQ(products.value("widths").toArray(),
              (QJsonArray { 32, 20, 11, 14, 18, 9, 15, 13, 12, 9, 13, 14, 30 }));
    EXPECT_EQ(products.value("freeze").toString(), QStringLiteral("A2"));
    for (const QJsonValue bold : products.value("bold").toArray())
        EXPECT_TRUE(bold.toBool());

    const QJsonObject instructions = read.value("Instructions").toObject();
    const QJsonArray lines = instructions.value("rows").toArray();
    EXPECT_EQ(instructions.value("widths").toArray(), (QJsonArray { 18, 110 }));
    // One header, a row for each of the 13 columns, a separating row and three remarks make 18, so
    // the remarks are at indexes 15 to 17.
    ASSERT_EQ(lines.size(), 1 + 13 + 1 + 3);
    EXPECT_EQ(lines.at(0).toArray(), (QJsonArray { "Colonne", "Contenu" }));
    EXPECT_EQ(lines.at(1).toArray(),
              (QJsonArray { "Nom *", "Nom du produit ou du service (obligatoire)." }));
    EXPECT_EQ(lines.at(15).toArray().at(0).toString(), QStringLiteral("Remarques"));
    EXPECT_TRUE(lines.at(17).toArray().at(1).toString().startsWith(QStringLiteral("Les montants se saisissent")));
}

} // namespace
