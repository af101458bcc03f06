// Report documents in their three formats, each read back by an independent reader: the PDF by
// poppler-utils, the workbook by Python's openpyxl, the CSV by Python's csv module; then the
// exporter's folder, file names and revealing.

#include "features/reports/export/exporters.h"
#include "features/reports/export/report_document.h"
#include "features/reports/presentation/report_exporter.h"

#include "core/i18n/app_language.h"
#include "core/platform/desktop_launcher.h"

#include "shared/documents/document_readers.h"
#include "support/fixed_clock.h"
#include "support/screenshots.h"
#include "support/user_folder_test.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Builds small report documents by hand and checks what the PDF, XLSX and CSV exporters make of
// them, from single cells and sheet names up to whole files. The table builders feed the
// exporters, ReportFilesTest saves the bytes and runs an outside reader on them, and the Python
// scripts hand their findings back as JSON. ReportExporterTest then covers the step above, which
// picks the folder and file name and shows the result to the user. The fixed generation time lets
// the tests expect its printed form, 19/12/2026 10:30, word for word.
const QDateTime generated(QDate(2026, 12, 19), QTime(10, 30));

// One row per difficulty: a text that looks like a formula, a text with a semicolon and a line
// break next to absent values, and a text starting with a minus sign. Amounts are in the
// currency's smallest unit and quantities in thousandths, so in euros 123456 is 1234.56 and 1500
// is 1.5.
ReportTable salesTable()
{
    ReportTable table;
    table.title = QStringLiteral("Ventes / jour");
    table.columns = { QStringLiteral("Client"), QStringLiteral("Montant"), QStringLiteral("Quantité"), QStringLiteral("Tickets"),
                      QStringLiteral("Évolution") };
    table.rows = {
        { Cell::ofText(QStringLiteral("=HYPERLINK(\"x\")")), Cell::ofMoney(123456), Cell::ofQuantity(1500), Cell::ofInteger(12345),
          Cell::ofPermille(125) },
        { Cell::ofText(QStringLiteral("Awa; la cheffe\nDouala")), Cell::ofMoney(-250), Cell::ofQuantity(2000), Cell::ofInteger(std::nullopt),
          Cell::ofPermille(std::nullopt) },
        { Cell::ofText(QStringLiteral("-5 % fidélité")), Cell::ofMoney(0), Cell::ofQuantity(750), Cell::ofInteger(3),
          Cell::ofPermille(-15, true) },
    };
    // The totals are given, not computed by the exporters. They agree with the rows: 123456 - 250
    // + 0 = 123206, 1500 + 2000 + 750 = 4250, and 12345 + 3 = 12348 with the absent count left
    // out. The change of 50 per mille is a figure of its own.
    table.totalRow = QList<Cell> { Cell::ofText(QStringLiteral("Total")), Cell::ofMoney(123206), Cell::ofQuantity(4250),
                                   Cell::ofInteger(12348), Cell::ofPermille(50, true) };
    return table;
}

ReportDocument activityReport(const QString& currency = QStringLiteral("EUR"))
{
    // Neither rows nor a total row, so the exporters have only a title and headings to work with.
    ReportTable empty;
    empty.title = QStringLiteral("Ventes / jour"); // the same title: a second sheet " 2"
    empty.columns = { QStringLiteral("Produit"), QStringLiteral("Montant") };
    ReportTable unnamed;
    // Made only of characters a sheet name may not hold, so cleaning leaves nothing and a name by
    // position is needed.
    unnamed.title = QStringLiteral("[*]");
    unnamed.columns = { QStringLiteral("Catégorie"), QStringLiteral("Poids") };
    unnamed.rows = { { Cell::ofText(QStringLiteral("Boissons")), Cell::ofPermille(333) } };
    return { QStringLiteral("Rapport d'activité"), QStringLiteral("Du 01/12/2026 au 19/12/2026"), Currency::of(currency), generated,
             { salesTable(), empty, unnamed } };
}

// The count includes the product column, so wideReport(7) has six depot columns. The value in
// depot n is 1000 * n thousandths, shown as n.
ReportDocument wideReport(int columns)
{
    ReportTable table;
    table.title = QStringLiteral("Stock par entrepôt");
    QList<Cell> row { Cell::ofText(QStringLiteral("Riz 25 kg")) };
    table.columns = { QStringLiteral("Produit") };
    for (int column = 1; column < columns; ++column) {
        table.columns << QStringLiteral("Dépôt %1").arg(column);
        row << Cell::ofQuantity(1000 * column);
    }
    table.rows = { row };
    return { QStringLiteral("État du stock"), QStringLiteral("Au 19/12/2026"), Currency::of(QStringLiteral("XAF")), generated, { table } };
}

class ReportFilesTest : public TempFolderTest
{
protected:
    QString save(const QByteArray& bytes, const QString& name)
    {
        return DocumentReaders::written(m_folder, name, bytes);
    }

    static QString pdfText(const QString& path)
    {
        // The "-" sends the text to standard output, and -layout keeps what stands side by side on
        // the page on the same line.
        const auto result = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions cannot be used in a
        // function that returns a value. On failure the caller goes on with whatever was read.
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return result.out;
    }

    static QString pdfInfo(const QString& path)
    {
        const auto result = DocumentReaders::run(QStringLiteral("pdfinfo"), { path });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        return result.out;
    }

    // The JSON that a Python script prints about `path`.
    static QJsonValue python(const QString& interpreter, const QString& script, const QString& path)
    {
        // The script gets the file's path as sys.argv[1] and must print a single JSON document.
        const auto result = DocumentReaders::run(interpreter, { QStringLiteral("-c"), script, path });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
        const QJsonDocument json = QJsonDocument::fromJson(result.out.toUtf8());
        // Scripts may print an object or a list. Output that is not valid JSON ends up as an empty
        // array, so a broken script shows as missing rows in the caller.
        return json.isObject() ? QJsonValue(json.object()) : QJsonValue(json.array());
    }
};

TEST(ReportCellTest, DisplayAndNumberOfEachKind)
{
    struct Case {
        const char* name;
        Cell cell;
        QString currency;
        AppLanguage language;
        QString display;
        // Stays empty where the cell has no number to give: a text, or a count or per-mille that
        // is absent.
        std::optional<QString> number;
    };
    // Display follows the language, while the number does not and keeps a point: 1500 thousandths
    // show as "1,5" in French but read "1.5" as a number. A per-mille of 125 shows as 12,5 % and
    // is stored as 0.125. With the signed flag a rise gets a plus and a fall the true minus sign
    // U+2212; without it a fall keeps the ordinary hyphen.
    const QList<Case> cases = {
        { "text", Cell::ofText(QStringLiteral("Riz")), QStringLiteral("XAF"), AppLanguage::fr, QStringLiteral("Riz"), std::nullopt },
        { "money with decimals", Cell::ofMoney(123456), QStringLiteral("EUR"), AppLanguage::fr,
          Currency::of(QStringLiteral("EUR")).format(123456), QStringLiteral("1234.56") },
        { "money without decimals", Cell::ofMoney(123456), QStringLiteral("XAF"), AppLanguage::fr,
          Currency::of(QStringLiteral("XAF")).format(123456), QStringLiteral("123456") },
        { "negative cents", Cell::ofMoney(-5), QStringLiteral("EUR"), AppLanguage::fr, Currency::of(QStringLiteral("EUR")).format(-5),
          QStringLiteral("-0.05") },
        { "quantity with a fraction", Cell::ofQuantity(1500), QStringLiteral("XAF"), AppLanguage::fr, QStringLiteral("1,5"), QStringLiteral("1.5") },
        { "whole quantity", Cell::ofQuantity(2000), QStringLiteral("XAF"), AppLanguage::fr, QStringLiteral("2"), QStringLiteral("2") },
        { "count in French", Cell::ofInteger(12345), QStringLiteral("XAF"), AppLanguage::fr,
          QLocale(QStringLiteral("fr_FR")).toString(12345), QStringLiteral("12345") },
        { "count in English", Cell::ofInteger(12345), QStringLiteral("XAF"), AppLanguage::en, QStringLiteral("12,345"), QStringLiteral("12345") },
        { "absent count", Cell::ofInteger(std::nullopt), QStringLiteral("XAF"), AppLanguage::fr, QString(), std::nullopt },
        { "per-mille in French", Cell::ofPermille(125), QStringLiteral("XAF"), AppLanguage::fr, QStringLiteral("12,5 %"), QStringLiteral("0.125") },
        { "per-mille in English", Cell::ofPermille(125), QStringLiteral("XAF"), AppLanguage::en, QStringLiteral("12.5 %"), QStringLiteral("0.125") },
        { "absent per-mille", Cell::ofPermille(std::nullopt), QStringLiteral("XAF"), AppLanguage::fr, QStringLiteral("—"), std::nullopt },
        { "signed rise", Cell::ofPermille(50, true), QStringLiteral("XAF"), AppLanguage::fr, QStringLiteral("+5,0 %"), QStringLiteral("0.05") },
        { "signed fall", Cell::ofPermille(-15, true), QStringLiteral("XAF"), AppLanguage::fr, QStringLiteral("\u22121,5 %"), QStringLiteral("-0.015") },
        { "unsigned fall", Cell::ofPermille(-15), QStringLiteral("XAF"), AppLanguage::fr, QStringLiteral("-1,5 %"), QStringLiteral("-0.015") },
    };
    for (const Case& item : cases) {
        // display() reads the current language and takes no language argument, so it is set before
        // each case.
        I18n::setCurrent(item.language);
        const Currency currency = Currency::of(item.currency);
        EXPECT_EQ(item.cell.display(currency), item.display) << item.name;
        const std::optional<CellNumber> number = item.cell.number(currency);
        // Turns the number into its text so that both sides are optional strings and an absent
        // number can be compared as well.
        EXPECT_EQ(number ? std::optional(number->text()) : std::nullopt, item.number) << item.name;
    }
    // The language outlives this test, and others in this program expect French wording.
    I18n::setCurrent(AppLanguage::fr);

    const Currency xaf = Currency::of(QStringLiteral("XAF"));
    // A count or per-mille may be absent, but a text, money or quantity cell with neither text nor
    // value is a programming error and must throw instead of printing as blank.
    for (const Cell& broken : { Cell { std::nullopt, std::nullopt, CellKind::text, false }, Cell { std::nullopt, std::nullopt, CellKind::money, false },
                                Cell { std::nullopt, std::nullopt, CellKind::quantity, false } }) {
        EXPECT_THROW(broken.display(xaf), std::logic_error);
        EXPECT_THROW(broken.number(xaf), std::logic_error);
    }
}

TEST(ReportSheetNamesTest, CleanedCutUniqueAndNeverEmpty)
{
    const QString forty = QStringLiteral("Chiffre d'affaires par catégorie et mois");
    // Checks the sample itself: it has to be longer than the limit or the cut would go untested.
    ASSERT_EQ(forty.size(), 40);
    // Each forbidden character becomes one space, so " / " turns into three spaces. Long titles
    // are cut to 28 characters, which leaves room for a suffix such as " 2" within Excel's limit
    // of 31, and spaces left at the end are dropped. Positions count from 1, so an empty second
    // title is "Feuille 2"; a later title that really is "Feuille 2" must then become "Feuille 2
    // 2".
    const std::vector<std::pair<QStringList, QStringList>> cases = {
        { { QStringLiteral("Ventes"), QStringLiteral("Ventes"), QStringLiteral("Ventes") },
          { QStringLiteral("Ventes"), QStringLiteral("Ventes 2"), QStringLiteral("Ventes 3") } },
        { { QStringLiteral("Ventes / jour"), QStringLiteral("a[b]c:d*e?f\\g") }, { QStringLiteral("Ventes   jour"), QStringLiteral("a b c d e f g") } },
        { { forty }, { QStringLiteral("Chiffre d'affaires par catég") } },
        { { QStringLiteral("Stock par entrepôt principal  x") }, { QStringLiteral("Stock par entrepôt principal") } },
        // Left empty once cleaned: a name by position.
        { { QStringLiteral("Ventes"), QStringLiteral("///"), QString(), QStringLiteral("Feuille 2") },
          { QStringLiteral("Ventes"), QStringLiteral("Feuille 2"), QStringLiteral("Feuille 3"), QStringLiteral("Feuille 2 2") } },
        // Spreadsheet programs compare sheet names ignoring case.
        { { QStringLiteral("Caisse"), QStringLiteral("CAISSE") }, { QStringLiteral("Caisse"), QStringLiteral("CAISSE 2") } },
    };
    for (const auto& [titles, expected] : cases)
        EXPECT_EQ(xlsxSheetNames(titles), expected) << titles.join(QLatin1Char('|')).toStdString();
}

TEST(ReportCsvFieldTest, FormulasDefusedAndSpecialFieldsQuoted)
{
    // A text starting with =, +, -, @, a tab or a carriage return gets an apostrophe in front so
    // that a spreadsheet shows it as text. Quoting comes after that step, so for a leading
    // carriage return the apostrophe stands inside the quotes. Semicolons, line breaks and quotes
    // force quoting, with inner quotes doubled; a tab does not. An equals sign further inside, as
    // in "a = b", changes nothing.
    const std::vector<std::pair<QString, QString>> cases = {
        { QStringLiteral("Riz"), QStringLiteral("Riz") },
        { QStringLiteral("=1+2"), QStringLiteral("'=1+2") },
        { QStringLiteral("+237 600"), QStringLiteral("'+237 600") },
        { QStringLiteral("-5 %"), QStringLiteral("'-5 %") },
        { QStringLiteral("@SUM(A1)"), QStringLiteral("'@SUM(A1)") },
        { QStringLiteral("\tcmd"), QStringLiteral("'\tcmd") },
        { QStringLiteral("\rcmd"), QStringLiteral("\"'\rcmd\"") },
        { QStringLiteral("a;b"), QStringLiteral("\"a;b\"") },
        { QStringLiteral("dit \"oui\""), QStringLiteral("\"dit \"\"oui\"\"\"") },
        { QStringLiteral("ligne\nsuivante"), QStringLiteral("\"ligne\nsuivante\"") },
        { QStringLiteral("a = b"), QStringLiteral("a = b") },
        { QString(), QString() },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(csvTextField(text), expected) << text.toStdString();
}

TEST_F(ReportFilesTest, PdfShowsTitlesTablesTotalsAndFooterInOrder)
{
    SKIP_WITHOUT_READER("pdftotext");
    SKIP_WITHOUT_READER("pdfinfo");
    const PdfFonts assets = loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa"));
    const QString path = save(exportPdf(activityReport(), assets), QStringLiteral("activite.pdf"));

    const QString info = pdfInfo(path);
    // The run of spaces is pdfinfo's own column alignment and has to match exactly.
    EXPECT_TRUE(info.contains(QStringLiteral("Title:           Rapport d'activité"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Page size:       595 x 842 pts (A4)"))) << info.toStdString();
    const QString text = pdfText(path);
    // The search position only moves forward, so each piece must come after the one before. This
    // is also what makes the second "Ventes / jour" match the second table and not the first
    // again.
    qsizetype from = 0;
    for (const QString& piece : {
             QStringLiteral("Boutique Awa"), QStringLiteral("Rapport d'activité"),
             QStringLiteral("Du 01/12/2026 au 19/12/2026 — montants en EUR"), QStringLiteral("Ventes / jour"), QStringLiteral("Client"),
             QStringLiteral("Évolution"), QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("1 234,56 €"), QStringLiteral("1,5"),
             QStringLiteral("12 345"), QStringLiteral("12,5 %"), QStringLiteral("Awa; la cheffe"), QStringLiteral("—"),
             QStringLiteral("\u22121,5 %"), QStringLiteral("Total"), QStringLiteral("+5,0 %"), QStringLiteral("Ventes / jour"),
             QStringLiteral("Aucune donnée sur la période."), QStringLiteral("[*]"), QStringLiteral("Boissons"), QStringLiteral("33,3 %"),
             QStringLiteral("OStrel (BVT, "), QStringLiteral(") — généré le 19/12/2026 10:30"), QStringLiteral("Page 1 / 1") }) {
        const qsizetype at = text.indexOf(piece, from);
        // Fatal, because a position of -1 would corrupt the search for the pieces that follow.
        ASSERT_GE(at, 0) << "missing or out of order: " << piece.toStdString() << "\n" << text.toStdString();
        from = at + piece.size();
    }
    // The picture is for people to look at, so a missing pdftoppm does not skip the text checks
    // above. With -singlefile the tool adds only the .png extension to the given name, with no
    // page number.
    if (DocumentReaders::has(QStringLiteral("pdftoppm"))) {
        const QString picture = artefactPath(QStringLiteral("report_page_1"));
        const auto result = DocumentReaders::run(QStringLiteral("pdftoppm"), { QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                                                QStringLiteral("-singlefile"), path, picture });
        EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    }
}

TEST_F(ReportFilesTest, PdfOfAnEmptyPeriodKeepsEachTablesHeadingsAndTotalsOfZero)
{
    SKIP_WITHOUT_READER("pdftotext");
    // The tables of a period without sales, as the reports build them: no rows, totals at zero.
    ReportTable sales;
    sales.title = QStringLiteral("Ventes par produit");
    sales.columns = { QStringLiteral("Produit"), QStringLiteral("Quantité"), QStringLiteral("Chiffre d'affaires") };
    // A total row with no data rows above it: the zeros are printed as the content of the table.
    sales.totalRow = QList<Cell> { Cell::ofText(QStringLiteral("Total")), Cell::ofQuantity(0), Cell::ofMoney(0) };
    ReportTable payments;
    payments.title = QStringLiteral("Encaissements");
    payments.columns = { QStringLiteral("Mode"), QStringLiteral("Montant") };
    payments.totalRow = QList<Cell> { Cell::ofText(QStringLiteral("Total")), Cell::ofMoney(0) };
    ReportTable withoutTotal;
    // No rows and no total row, the case in which the PDF prints its sentence about missing data.
    withoutTotal.title = QStringLiteral("Alertes de stock");
    withoutTotal.columns = { QStringLiteral("Article"), QStringLiteral("Stock") };
    const ReportDocument document { QStringLiteral("Rapport d'activité"), QStringLiteral("Du 01/12/2026 au 19/12/2026"),
                                    Currency::of(QStringLiteral("XAF")), generated, { sales, payments, withoutTotal } };
    const QString text = pdfText(save(exportPdf(document, loadPdfAssets(std::nullopt, QStringLiteral("Boutique Awa"))),
                                      QStringLiteral("vide.pdf")));

    // Each table in order: its title, its headings on one line, then its total row of zeros.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Returns the index of the first line, at or after from, that holds every word, or -1. Asking
    // for all words on one line is what proves that the headings were laid out side by side.
    const auto lineWith = [&](const QStringList& words, qsizetype from) -> qsizetype {
        for (qsizetype at = from; at < lines.size(); ++at)
            if (std::all_of(words.cbegin(), words.cend(), [&](const QString& word) { return lines[at].contains(word); }))
                return at;
        return -1;
    };
    qsizetype at = 0;
    // Two groups are the same total line. They can only match two different lines because the
    // search resumes below the previous match.
    for (const QStringList& words : { QStringList { QStringLiteral("Ventes par produit") },
                                      QStringList { QStringLiteral("Produit"), QStringLiteral("Quantité"), QStringLiteral("Chiffre d'affaires") },
                                      QStringList { QStringLiteral("Total"), QStringLiteral("FCFA") },
                                      QStringList { QStringLiteral("Encaissements") },
                                      QStringList { QStringLiteral("Mode"), QStringLiteral("Montant") },
                                      QStringList { QStringLiteral("Total"), QStringLiteral("FCFA") },
                                      QStringList { QStringLiteral("Alertes de stock") },
                                      QStringList { QStringLiteral("Article"), QStringLiteral("Stock") },
                                      QStringList { QStringLiteral("Aucune donnée sur la période.") } }) {
        at = lineWith(words, at);
        ASSERT_GE(at, 0) << "missing or out of order: " << words.join(u' ').toStdString() << "\n" << text.toStdString();
        // Steps past the matched line so that one line cannot satisfy two groups.
        ++at;
    }
}

TEST_F(ReportFilesTest, PdfTurnsLandscapeAboveSevenColumnsAndRepeatsItsHeadings)
{
    SKIP_WITHOUT_READER("pdftotext");
    SKIP_WITHOUT_READER("pdfinfo");
    const PdfFonts assets = loadPdfAssets(std::nullopt, std::nullopt);
    // Both sides of the limit: seven columns still fit upright, and the eighth swaps width and
    // height.
    EXPECT_TRUE(pdfInfo(save(exportPdf(wideReport(7), assets), QStringLiteral("seven.pdf"))).contains(QStringLiteral("595 x 842")));
    EXPECT_TRUE(pdfInfo(save(exportPdf(wideReport(8), assets), QStringLiteral("eight.pdf"))).contains(QStringLiteral("842 x 595")));

    // Three columns keep the page upright; the 80 added rows make 81, enough to run past one page.
    ReportDocument longReport = wideReport(3);
    for (int index = 0; index < 80; ++index)
        longReport.tables.front().rows.append(longReport.tables.front().rows.front());
    const QString path = save(exportPdf(longReport, assets), QStringLiteral("long.pdf"));
    // If the pattern is not found, captured(1) is empty and toInt() gives 0, which the next check
    // rejects.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(pdfInfo(path)).captured(1).toInt();
    ASSERT_GE(pages, 2);
    for (int page = 1; page <= pages; ++page) {
        // The -f and -l options limit the text to this one page, so a heading on another page
        // cannot hide a missing one here.
        const auto result = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                                                 QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-") });
        // A column heading and not a cell value, so finding it on each page proves that the
        // heading row is repeated.
        EXPECT_TRUE(result.out.contains(QStringLiteral("Dépôt 2"))) << page;
        EXPECT_TRUE(result.out.contains(QStringLiteral("Page %1 / %2").arg(page).arg(pages))) << page;
        // Later pages name the report at their top.
        EXPECT_EQ(result.out.contains(QStringLiteral("État du stock — Au 19/12/2026")), page > 1) << page;
    }
}

TEST_F(ReportFilesTest, WorkbookReadByOpenpyxl)
{
    const std::optional<QString> interpreter = DocumentReaders::pythonWithOpenpyxl();
    if (!interpreter)
        GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed: the workbook cannot be checked";
    const QString path = save(exportXlsx(activityReport()), QStringLiteral("activite.xlsx"));
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "out = {'names': book.sheetnames, 'sheets': {}}\n"
        "for sheet in book.worksheets:\n"
        "    rows = [[c.value for c in row] for row in sheet.iter_rows()]\n"
        "    widths = {k: v.width for k, v in sheet.column_dimensions.items()}\n"
        "    out['sheets'][sheet.title] = {'rows': rows, 'widths': widths}\n"
        "print(json.dumps(out))\n");
    const QJsonObject book = python(*interpreter, script, path).toObject();
    // The order is that of the tables. The repeated title gets " 2", and "[*]", empty once
    // cleaned, is named by its third position.
    EXPECT_EQ(book.value(QStringLiteral("names")).toArray(),
              QJsonArray({ QStringLiteral("Ventes   jour"), QStringLiteral("Ventes   jour 2"), QStringLiteral("Feuille 3") }));

    const QJsonObject sales = book.value(QStringLiteral("sheets")).toObject().value(QStringLiteral("Ventes   jour")).toObject();
    const QJsonArray rows = sales.value(QStringLiteral("rows")).toArray();
    // Four opening rows, the headings, three data rows and the total make nine. The fixed indices
    // below rely on it.
    ASSERT_GE(rows.size(), 9);
    // The cell keeps the slash that the sheet's name had to give up.
    EXPECT_EQ(rows[0].toArray()[0], QStringLiteral("Ventes / jour"));
    EXPECT_EQ(rows[1].toArray()[0], QStringLiteral("Du 01/12/2026 au 19/12/2026"));
    EXPECT_EQ(rows[2].toArray()[0], QStringLiteral("Montants en EUR — généré le 19/12/2026 10:30"));
    for (const QJsonValue& value : rows[3].toArray())
        EXPECT_TRUE(value.isNull());
    EXPECT_EQ(rows[4].toArray(), QJsonArray({ QStringLiteral("Client"), QStringLiteral("Montant"), QStringLiteral("Quantité"),
                                              QStringLiteral("Tickets"), QStringLiteral("Évolution") }));
    // Texts stay texts (a workbook cell typed as text is never a formula); numbers are numbers.
    const QJsonArray first = rows[5].toArray();
    EXPECT_EQ(first[0], QStringLiteral("=HYPERLINK(\"x\")"));
    // 123456 cents are written as 1234.56. For a currency without decimals the same cell holds
    // 123456, as checked at the end.
    EXPECT_DOUBLE_EQ(first[1].toDouble(), 1234.56);
    EXPECT_DOUBLE_EQ(first[2].toDouble(), 1.5);
    EXPECT_EQ(first[3].toInteger(), 12345);
    EXPECT_DOUBLE_EQ(first[4].toDouble(), 0.125);
    const QJsonArray second = rows[6].toArray();
    EXPECT_EQ(second[0], QStringLiteral("Awa; la cheffe\nDouala"));
    EXPECT_DOUBLE_EQ(second[1].toDouble(), -2.5);
    EXPECT_EQ(second[2].toInteger(), 2);
    // An absent value may be read as no value or as empty text. Either is accepted, but a zero
    // would be wrong.
    EXPECT_TRUE(second[3].isNull() || second[3] == QString());
    EXPECT_TRUE(second[4].isNull() || second[4] == QString());
    EXPECT_EQ(rows[8].toArray()[0], QStringLiteral("Total"));
    EXPECT_DOUBLE_EQ(rows[8].toArray()[4].toDouble(), 0.05);
    // Widest of heading and shown texts plus 3, within 10 and 60.
    const QJsonObject widths = sales.value(QStringLiteral("widths")).toObject();
    // The widest content is "Awa; la cheffe", a line break and "Douala", 21 characters with the
    // break counted, plus 3. Column E is set by its heading: the 9 letters of "Évolution" plus 3
    // give 12.
    EXPECT_DOUBLE_EQ(widths.value(QStringLiteral("A")).toDouble(), 24);
    EXPECT_DOUBLE_EQ(widths.value(QStringLiteral("E")).toDouble(), 12);

    const QJsonArray empty = book.value(QStringLiteral("sheets")).toObject().value(QStringLiteral("Ventes   jour 2")).toObject()
                                 .value(QStringLiteral("rows")).toArray();
    // An empty table stops after its headings; the sentence about missing data belongs to the PDF.
    ASSERT_EQ(empty.size(), 5);
    EXPECT_EQ(empty[4].toArray(), QJsonArray({ QStringLiteral("Produit"), QStringLiteral("Montant") }));

    // Without decimals a money cell is the whole amount.
    const QString xaf = save(exportXlsx(activityReport(QStringLiteral("XAF"))), QStringLiteral("xaf.xlsx"));
    const QJsonArray xafRows = python(*interpreter, script, xaf).toObject().value(QStringLiteral("sheets")).toObject()
                                   .value(QStringLiteral("Ventes   jour")).toObject().value(QStringLiteral("rows")).toArray();
    EXPECT_EQ(xafRows[5].toArray()[1].toInteger(), 123456);
    EXPECT_EQ(xafRows[2].toArray()[0], QStringLiteral("Montants en XAF — généré le 19/12/2026 10:30"));
}

TEST_F(ReportFilesTest, WorkbookCellsCarryTheirNumberFormatsAndBoldHeadings)
{
    const std::optional<QString> interpreter = DocumentReaders::pythonWithOpenpyxl();
    if (!interpreter)
        GTEST_SKIP() << "python3 with openpyxl (python3-openpyxl) is not installed: the workbook cannot be checked";
    // Per sheet, per row, each cell's [number format, bold, font size].
    const QString script = QStringLiteral(
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "sheet = book.worksheets[0]\n"
        "print(json.dumps([[[c.number_format, bool(c.font.bold), float(c.font.sz or 0)] for c in row]\n"
        "                  for row in sheet.iter_rows()]))\n");
    // Mirrors the triple that the script prints for a cell, so expected and read styles compare as
    // plain JSON. Size 11 is the default for everything but the title.
    const auto style = [](const QString& format, bool bold, double size = 11) { return QJsonArray { format, bold, size }; };
    struct Case {
        QString currency;
        QString money;
    };
    // One currency without decimals and one with two, since only the money format depends on the
    // currency.
    for (const Case& c : { Case { QStringLiteral("XAF"), QStringLiteral("#,##0") }, Case { QStringLiteral("EUR"), QStringLiteral("#,##0.00") } }) {
        SCOPED_TRACE(c.currency.toStdString());
        // Named after the currency so that the two passes do not write the same file.
        const QString path = save(exportXlsx(activityReport(c.currency)), c.currency + QStringLiteral(".xlsx"));
        const QJsonArray rows = python(*interpreter, script, path).toArray();
        ASSERT_GE(rows.size(), 9);
        EXPECT_EQ(rows[0].toArray()[0], style(QStringLiteral("General"), true, 14)); // the table's title
        EXPECT_EQ(rows[1].toArray()[0], style(QStringLiteral("General"), false));
        for (const QJsonValue& heading : rows[4].toArray())
            EXPECT_EQ(heading, style(QStringLiteral("General"), true));
        const QJsonArray data = rows[5].toArray();
        EXPECT_EQ(data[0], style(QStringLiteral("General"), false));
        EXPECT_EQ(data[1], style(c.money, false));
        // Up to three decimals, shown only where needed, which matches quantities kept in
        // thousandths.
        EXPECT_EQ(data[2], style(QStringLiteral("#,##0.###"), false));
        EXPECT_EQ(data[3], style(QStringLiteral("#,##0"), false));
        // A percentage format multiplies by 100 on display, so the stored 0.125 appears as 12.5%.
        // Storing 12.5 would show a hundredfold.
        EXPECT_EQ(data[4], style(QStringLiteral("0.0%"), false));
        const QJsonArray total = rows[8].toArray();
        EXPECT_EQ(total[0], style(QStringLiteral("General"), true));
        // The total row keeps the number format of its column and only adds bold.
        EXPECT_EQ(total[1], style(c.money, true));
        EXPECT_EQ(total[4], style(QStringLiteral("0.0%"), true));
    }
}

TEST_F(ReportFilesTest, CsvReadByPythonsCsvModule)
{
    const std::optional<QString> interpreter = DocumentReaders::python();
    if (!interpreter)
        GTEST_SKIP() << "python3 is not installed: the CSV cannot be checked";
    const QByteArray bytes = exportCsv(activityReport());
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding and show accents
    // correctly.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    const QString path = save(bytes, QStringLiteral("activite.csv"));
    // The utf-8-sig codec removes the byte order mark, which would otherwise stick to the first
    // field, and newline='' keeps the line break inside a quoted field.
    const QString script = QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n");
    const QJsonArray rows = python(*interpreter, script, path).toArray();
    // Numbers use a decimal comma, which is why fields are separated by semicolons, and they drop
    // trailing zeros: -250 cents become "-2,5". The apostrophe goes on texts only, so "-5 %
    // fidélité" gets one and the amount "-2,5" does not. Absent values are empty fields, and an
    // empty row separates the tables.
    const QJsonArray expected = {
        QJsonArray { QStringLiteral("Rapport d'activité") },
        QJsonArray { QStringLiteral("Du 01/12/2026 au 19/12/2026") },
        QJsonArray { QStringLiteral("Généré le 19/12/2026 10:30 — montants en EUR") },
        QJsonArray {},
        QJsonArray { QStringLiteral("Ventes / jour") },
        QJsonArray { QStringLiteral("Client"), QStringLiteral("Montant"), QStringLiteral("Quantité"), QStringLiteral("Tickets"), QStringLiteral("Évolution") },
        QJsonArray { QStringLiteral("'=HYPERLINK(\"x\")"), QStringLiteral("1234,56"), QStringLiteral("1,5"), QStringLiteral("12345"), QStringLiteral("0,125") },
        QJsonArray { QStringLiteral("Awa; la cheffe\nDouala"), QStringLiteral("-2,5"), QStringLiteral("2"), QString(), QString() },
        QJsonArray { QStringLiteral("'-5 % fidélité"), QStringLiteral("0"), QStringLiteral("0,75"), QStringLiteral("3"), QStringLiteral("-0,015") },
        QJsonArray { QStringLiteral("Total"), QStringLiteral("1232,06"), QStringLiteral("4,25"), QStringLiteral("12348"), QStringLiteral("0,05") },
        QJsonArray {},
        QJsonArray { QStringLiteral("Ventes / jour") },
        QJsonArray { QStringLiteral("Produit"), QStringLiteral("Montant") },
        QJsonArray {},
        QJsonArray { QStringLiteral("[*]") },
        QJsonArray { QStringLiteral("Catégorie"), QStringLiteral("Poids") },
        QJsonArray { QStringLiteral("Boissons"), QStringLiteral("0,333") },
    };
    EXPECT_EQ(rows, expected) << QJsonDocument(rows).toJson().toStdString();
}

// Adds a recorder in place of the desktop launcher, so that nothing is opened on the machine
// running the tests and each target can be checked.
class ReportExporterTest : public UserFolderTest
{
protected:
    std::vector<QUrl> opened;

    void SetUp() override
    {
        UserFolderTest::SetUp();
        // Returning true reports the opening as done to the code that asked for it. The recorder
        // writes to this fixture, so it must not outlive it.
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            opened.push_back(target);
            return true;
        });
    }

    void TearDown() override
    {
        // Removes the recorder while opened still exists; left in place, it would hold a pointer
        // to a destroyed fixture.
        DesktopLauncher::recordInstead({});
        UserFolderTest::TearDown();
    }

    QString reports() const { return pathOf(QStringLiteral("home/Documents/OStrel/Rapports")); }
};

TEST_F(ReportExporterTest, WritesEachFormatUnderRapportsWithoutOpeningIt)
{
    // The seconds matter, because the file name carries the time down to the second: 10:30:05
    // becomes 103005.
    FixedClock clock(QDateTime(QDate(2026, 12, 19), QTime(10, 30, 5)));
    const ReportExporter exporter;
    const PdfFonts assets = loadPdfAssets(std::nullopt, std::nullopt);
    // The first bytes identify each format: the PDF header, the ZIP signature that opens an XLSX
    // package, and the byte order mark of the CSV.
    const std::vector<std::pair<ExportFormat, QByteArray>> formats = {
        { ExportFormat::pdf, "%PDF-" }, { ExportFormat::xlsx, "PK" }, { ExportFormat::csv, "\xEF\xBB\xBF" } };
    for (const auto& [format, start] : formats) {
        const QString path = exporter.exportReport(activityReport(), format, QStringLiteral("activite"), assets);
        EXPECT_EQ(path, reports() + QStringLiteral("/activite-20261219-103005.") + exportFormatExtension(format));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(start));
    }
    // Exporting only writes; showing the file to the user is left to reveal().
    EXPECT_TRUE(opened.empty());

    // Within the same second the later export replaces the earlier.
    ReportDocument changed = activityReport();
    changed.title = QStringLiteral("Rapport corrigé");
    // The clock has not moved, so the same base name and extension lead to the same path as the
    // first CSV.
    const QString again = exporter.exportReport(changed, ExportFormat::csv, QStringLiteral("activite"), assets);
    QFile file(again);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("Rapport corrigé")));
    // Still one file per format, so the second CSV took the place of the first and no copy was
    // added beside it.
    EXPECT_EQ(QDir(reports()).entryList(QDir::Files).size(), 3);
}

TEST_F(ReportExporterTest, AFolderThatCannotBeMadeFailsTheExport)
{
    QDir().mkpath(pathOf(QStringLiteral("home/Documents/OStrel")));
    // An ordinary file takes the name of the reports folder. Its parent exists, so creating the
    // folder can fail only because the name is in use.
    QFile blocker(reports());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The failure must reach the caller as an exception and not as an empty path.
    EXPECT_THROW(ReportExporter().exportReport(activityReport(), ExportFormat::csv, QStringLiteral("activite"),
                                               loadPdfAssets(std::nullopt, std::nullopt)),
                 std::runtime_error);
}

TEST_F(ReportExporterTest, RevealFallsBackToTheFolderWithoutAFileManager)
{
    // Points the session bus at a socket that does not exist, so no file manager can be asked to
    // select the file. This has to happen before reveal() tries the bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + pathOf(QStringLiteral("no-bus"))));
    const QString file = ReportExporter().exportReport(activityReport(), ExportFormat::csv, QStringLiteral("activite"),
                                                       loadPdfAssets(std::nullopt, std::nullopt));
    EXPECT_TRUE(ReportExporter().reveal(file));
    ASSERT_EQ(opened.size(), 1u);
    // Without a file manager the folder is opened, not the exported file itself, and reveal()
    // still reports success.
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(reports()));
}

} // namespace
