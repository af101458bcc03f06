// The documents of the seeded shop's reports and its SYSCOHADA export: their tables as built, and
// the files as independent readers see them.

#include "report_shop.h"

#include "shared/documents/document_readers.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/expenses/domain/default_expense_categories.h"
#include "features/reports/data/accounting_export.h"
#include "features/reports/data/report_service.h"
#include "features/reports/export/exporters.h"
#include "features/reports/export/report_documents.h"

#include "core/database/app_database.h"
#include "core/errors/failures.h"
#include "core/utils/ids.h"
#include "core/i18n/app_language.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Seeds a shop in a test database, builds its activity, stock and accounting documents for a
// month, and compares them with figures worked out by hand. A service or exporter turns the
// session and period into a ReportDocument; shown() flattens its tables to display strings, and
// save() writes exported bytes to a file that outside programs read back. The seeded session
// carries this permission set, which the accounting export checks. Many expectations address
// tables, rows and columns by position, so a change in the order of a document's tables or in the
// seed shifts them.
const QSet<QString> accountant { QStringLiteral("reports.view"), QStringLiteral("reports.export") };

// Each cell as the PDF shows it, row by row (the total row last, when there is one).
QList<QStringList> shown(const ReportTable& table, const Currency& currency)
{
    QList<QStringList> rows;
    // A copy, so appending the total row below leaves the caller's table untouched.
    QList<QList<Cell>> all = table.rows;
    if (table.totalRow)
        all << *table.totalRow;
    for (const QList<Cell>& row : all) {
        QStringList cells;
        for (const Cell& cell : row)
            cells << cell.display(currency);
        rows << cells;
    }
    return rows;
}

QString fcfa(const QString& digits)
{
    // The digits are a plain signed whole number such as "-3500"; toLongLong() gives 0 for text it
    // cannot parse, so a typing slip here would turn into an expected amount of zero.
    return Currency::of(QStringLiteral("XAF")).format(digits.toLongLong());
}

class ReportDocumentsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because it provides m_database. The session follows, since
        // seeding the shop takes both.
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), accountant);
        seedReportShop(*m_database, m_session);
    }

    void TearDown() override
    {
        // The language is a process-wide setting, so it is put back to French for whichever test
        // runs next.
        I18n::setCurrent(AppLanguage::fr);
        DatabaseTest::TearDown();
    }

    // The whole month that holds 20 May at 15:00, hence 1 to 31 May even though the clock stands
    // at the 20th.
    ReportPeriod may() const { return ReportPeriod::of(PeriodKind::month, at(5, 20, 15)); }

    // Finds a table by its exact title and returns a reference into the document, so the document
    // must outlive the result. When the title is absent the test is marked failed, and a static
    // empty table keeps the returned reference valid.
    const ReportTable& table(const ReportDocument& document, const QString& title)
    {
        for (const ReportTable& each : document.tables)
            if (each.title == title)
                return each;
        ADD_FAILURE() << "no table " << title.toStdString();
        static const ReportTable none;
        return none;
    }

    QString save(const QByteArray& bytes, const QString& name) { return DocumentReaders::written(m_folder, name, bytes); }

    // Members are initialised in declaration order, so the zone object exists before the clock's
    // initialiser calls at(). Keep it above the clock.
    DoualaTime m_zone;
    FixedClock m_clock { at(5, 20, 15) };
    AppSession m_session;
};

TEST_F(ReportDocumentsTest, TheActivityDocumentLaysOutEveryFigure)
{
    const PeriodReport report = ReportService(*m_database).build(m_session, may());
    const ReportDocument document = periodReportDocument(report);
    // A reference into document, valid only while document lives.
    const Currency& xaf = document.currency;
    EXPECT_EQ(document.title, QStringLiteral("Rapport d'activité — Boutique Test"));
    EXPECT_EQ(document.subtitle, QStringLiteral("Du 01/05/2024 au 31/05/2024 (ce mois)"));
    QStringList titles;
    for (const ReportTable& each : document.tables)
        titles << each.title;
    EXPECT_EQ(titles, (QStringList { QStringLiteral("Synthèse"),
                                     QStringLiteral("Comparaison avec la période précédente (du 01/04/2024 au 30/04/2024)"),
                                     QStringLiteral("Encaissements et décaissements par mode de paiement"),
                                     QStringLiteral("Ventes par produit"), QStringLiteral("Dépenses par catégorie"),
                                     QStringLiteral("Ventes par utilisateur"), QStringLiteral("Activité journalière"),
                                     QStringLiteral("Situation au 20/05/2024"), QStringLiteral("Atelier — en-cours non facturés") }));

    const QList<QStringList> summary = shown(document.tables[0], xaf);
    // The rows can be checked against each other. Sales of 27000 less 1300 of tax leave 25700; the
    // returns of 3500 hold 200 of tax, so 3300 comes off and 22400 remains. Less the 11900 cost of
    // goods, that gives the 10500 margin, or 46,9 % of 22400. Taking off 94500 of expenses and 600
    // of losses gives -84600. The average basket is 27000 / 4 = 6750.
    const QList<QStringList> expected {
        { QStringLiteral("Chiffre d'affaires TTC"), fcfa("27000") },
        { QStringLiteral("Taxes collectées"), fcfa("1300") },
        { QStringLiteral("Retours clients (2)"), fcfa("-3500") },
        { QStringLiteral("Chiffre d'affaires HT net des retours"), fcfa("22400") },
        { QStringLiteral("Remises accordées"), fcfa("500") },
        { QStringLiteral("Nombre de ventes"), QStringLiteral("4") },
        { QStringLiteral("Panier moyen"), fcfa("6750") },
        { QStringLiteral("Coût des marchandises vendues"), fcfa("11900") },
        { QStringLiteral("Marge brute"), fcfa("10500") },
        { QStringLiteral("Taux de marge brute"), QStringLiteral("46,9 %") },
        { QStringLiteral("Dépenses"), fcfa("94500") },
        { QStringLiteral("Pertes et casses (au coût)"), fcfa("600") },
        { QStringLiteral("Résultat simplifié"), fcfa("-84600") },
        { QStringLiteral("Ventes à crédit restant dues"), fcfa("5000") },
        { QStringLiteral("Ventes annulées"), QStringLiteral("1 (") + fcfa("4000") + QStringLiteral(")") },
        { QStringLiteral("Achats reçus (nets des retours)"), fcfa("18000") },
        { QStringLiteral("Paiements aux fournisseurs"), fcfa("5000") },
    };
    EXPECT_EQ(summary, expected);

    const QList<QStringList> comparison = shown(document.tables[1], xaf);
    // Stops here on a short table, since the rows below are taken by fixed index.
    ASSERT_EQ(comparison.size(), 11);
    EXPECT_EQ(comparison[0], (QStringList { QStringLiteral("Chiffre d'affaires TTC"), fcfa("27000"), fcfa("10000"), fcfa("17000"),
                                            QStringLiteral("+170,0 %") }));
    EXPECT_EQ(comparison[2], (QStringList { QStringLiteral("Nombre de ventes"), QStringLiteral("4"), QStringLiteral("3"),
                                            QStringLiteral("1"), QStringLiteral("+33,3 %") }));
    // A rate is compared in points, not as a percentage of a percentage: 46,9 less 62,1 gives 15,2
    // points down, and the last column stays blank.
    EXPECT_EQ(comparison[5], (QStringList { QStringLiteral("Taux de marge brute"), QStringLiteral("46,9 %"), QStringLiteral("62,1 %"),
                                            QStringLiteral("\u221215,2 pt"), QString() }));
    // The change is taken against the size of the previous result, not its signed value: -37500
    // over 47100 is a fall of 79,6 %. Dividing by -47100 itself would show a worsening loss as a
    // rise.
    EXPECT_EQ(comparison[8], (QStringList { QStringLiteral("Résultat simplifié"), fcfa("-84600"), fcfa("-47100"), fcfa("-37500"),
                                            QStringLiteral("\u221279,6 %") }));
    // With nothing bought in the previous month there is no base to divide by, so the change is
    // shown as a dash.
    EXPECT_EQ(comparison[9], (QStringList { QStringLiteral("Achats reçus"), fcfa("18000"), fcfa("0"), fcfa("18000"),
                                            QStringLiteral("—") }));
    EXPECT_EQ(comparison[10][0], QStringLiteral("Encaissements nets"));
    EXPECT_EQ(comparison[10][1], fcfa("-71500"));

    // The product totals come from the summary: the workshop filter has no line of its own.
    EXPECT_EQ(shown(table(document, QStringLiteral("Ventes par produit")), xaf).back(),
              (QStringList { QStringLiteral("Total"), QString(), fcfa("23500"), fcfa("22400"), fcfa("11900"), fcfa("10500") }));
    const QList<QStringList> daily = shown(table(document, QStringLiteral("Activité journalière")), xaf);
    // Six days with activity plus the total row; days without any are left out.
    EXPECT_EQ(daily.size(), 7);
    EXPECT_EQ(daily.front(), (QStringList { QStringLiteral("01/05/2024"), fcfa("6000"), fcfa("2500") }));
    EXPECT_EQ(daily.back(), (QStringList { QStringLiteral("Total"), fcfa("27000"), fcfa("94500") }));
    EXPECT_EQ(shown(table(document, QStringLiteral("Ventes par utilisateur")), xaf).front(),
              (QStringList { QStringLiteral("Awa Diallo"), QStringLiteral("3"), fcfa("21000"), fcfa("7000") }));
    EXPECT_EQ(shown(table(document, QStringLiteral("Situation au 20/05/2024")), xaf).back(),
              (QStringList { QStringLiteral("Pièces sur ordres de travail non facturés"), fcfa("2501") }));
    EXPECT_EQ(shown(table(document, QStringLiteral("Atelier — en-cours non facturés")), xaf)[1],
              (QStringList { QStringLiteral("OT-003"), QStringLiteral("Jean Mbarga"), QStringLiteral("En cours"), fcfa("501") }));

    // The previous month alone: no comparison, no return row, no workshop table is dropped
    // (the position does not depend on the period).
    const ReportDocument april = periodReportDocument(*report.previous);
    // Without a comparison table, the payments table moves up from index 2 to index 1.
    EXPECT_EQ(april.tables[1].title, QStringLiteral("Encaissements et décaissements par mode de paiement"));
    // April has no returns row either, so the net sales line moves up to index 2 and its wording
    // drops "net des retours".
    EXPECT_EQ(april.tables[0].rows[2][0].text, QStringLiteral("Chiffre d'affaires HT"));
}

TEST_F(ReportDocumentsTest, TheStockDocumentListsWhatToReorder)
{
    const ReportDocument document = stockReportDocument(ReportService(*m_database).stock(m_session, may()));
    EXPECT_EQ(document.title, QStringLiteral("Rapport de stock — Boutique Test"));
    EXPECT_EQ(document.subtitle, QStringLiteral("Mouvements : du 01/05/2024 au 31/05/2024 — situation au 20/05/2024"));
    ASSERT_EQ(document.tables.size(), 6);
    // The stock value in the first summary row; the total row of the detail table must give the
    // same 17672 further down.
    EXPECT_EQ(shown(document.tables[0], document.currency)[0][1], fcfa("17672"));
    // Both products stand under their threshold: -1 against 0, and 1,5 against 2. Stock may be
    // negative, and the days column shows a dash where no figure is available.
    EXPECT_EQ(shown(document.tables[1], document.currency),
              (QList<QStringList> { { QStringLiteral("Poulet"), QStringLiteral("Alimentation"), QStringLiteral("-1"), QStringLiteral("0"),
                                      QStringLiteral("—") },
                                    { QStringLiteral("Savon"), QStringLiteral("Alimentation"), QStringLiteral("1,5"), QStringLiteral("2"),
                                      QStringLiteral("4 j") } }));
    const QList<QStringList> detail = shown(document.tables[4], document.currency);
    // The status is the last column. Rows 5 and 3 are picked by position, so a new seeded product
    // could shift them.
    EXPECT_EQ(detail[5].back(), QStringLiteral("Sous le seuil"));
    EXPECT_EQ(detail[3].back(), QStringLiteral("Rupture"));
    EXPECT_EQ(detail.back()[10], fcfa("17672"));
    EXPECT_EQ(document.tables[5].title, QStringLiteral("Articles sans sortie sur la période (stock dormant)"));
}

TEST_F(ReportDocumentsTest, TheDocumentsRenderForTheirReaders)
{
    const ReportDocument activity = periodReportDocument(ReportService(*m_database).build(m_session, may()));

    // The check stands at the top, so a machine without pdftotext skips the workbook and CSV parts
    // of this test too. A missing openpyxl or Python further down fails the test instead.
    if (!DocumentReaders::has(QStringLiteral("pdftotext")))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString pdf = save(exportPdf(activity, loadPdfAssets(std::nullopt, QStringLiteral("Boutique Test"))),
                             QStringLiteral("rapport.pdf"));
    // The final "-" sends the text to standard output, and -layout keeps the cells of a table row
    // on one line.
    const auto text = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    ASSERT_EQ(text.exitCode, 0) << text.err.toStdString();
    for (const QString& expected : { QStringLiteral("Rapport d'activité — Boutique Test"), QStringLiteral("Synthèse"),
                                     QStringLiteral("Comparaison avec la période précédente"), QStringLiteral("Plat du jour"),
                                     QStringLiteral("OT-002") })
        EXPECT_TRUE(text.out.contains(expected)) << expected.toStdString();

    const std::optional<QString> openpyxl = DocumentReaders::pythonWithOpenpyxl();
    ASSERT_TRUE(openpyxl) << "python3-openpyxl is needed to read the workbook";
    const QString xlsx = save(exportXlsx(activity), QStringLiteral("rapport.xlsx"));
    const auto book = DocumentReaders::run(*openpyxl, { QStringLiteral("-c"), QStringLiteral(
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "print(json.dumps({s.title: [[c.value for c in r] for r in s.iter_rows()] for s in book.worksheets}))\n"), xlsx });
    ASSERT_EQ(book.exitCode, 0) << book.err.toStdString();
    const QJsonObject sheets = QJsonDocument::fromJson(book.out.toUtf8()).object();
    // The script keys sheets by title, so equal counts also show that no two sheets share a name.
    EXPECT_EQ(sheets.size(), activity.tables.size());
    const QJsonArray synthese = sheets.value(QStringLiteral("Synthèse")).toArray();
    // Each sheet opens with title, subtitle, currency line, a blank row and the headings, at
    // indices 0 to 4. The first row of figures is therefore index 5.
    ASSERT_GE(synthese.size(), 6);
    EXPECT_EQ(synthese[5].toArray()[0], QStringLiteral("Chiffre d'affaires TTC"));
    // toInteger() returns 0 for a JSON string, so this passes only if the cell holds a real number
    // and not formatted text.
    EXPECT_EQ(synthese[5].toArray()[1].toInteger(), 27000);

    const std::optional<QString> python = DocumentReaders::python();
    ASSERT_TRUE(python);
    const QString csv = save(exportCsv(activity), QStringLiteral("rapport.csv"));
    const auto rows = DocumentReaders::run(*python, { QStringLiteral("-c"), QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"), csv });
    ASSERT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    const QJsonArray lines = QJsonDocument::fromJson(rows.out.toUtf8()).array();
    bool found = false;
    // The CSV strings all tables together, so the product row is recognised by its six fields and
    // its name. Fields 2 and 5 are the columns that total 23500 and 10500 in the product table,
    // its tax-included sales and its margin. The amounts carry no grouping or currency sign.
    for (const QJsonValue& line : lines)
        if (line.toArray().size() == 6 && line.toArray()[0] == QStringLiteral("Plat du jour"))
            found = line.toArray()[2] == QStringLiteral("6000") && line.toArray()[5] == QStringLiteral("3000");
    EXPECT_TRUE(found) << rows.out.toStdString();
}

TEST(AccountingAccounts, DefaultCategoriesAndKeywordsMapToTheirAccounts)
{
    // Listed in the order of defaultExpenseCategories(), because the loop pairs the two lists by
    // index. A new default category needs its account inserted at the same place.
    const QStringList accounts { QStringLiteral("622"), QStringLiteral("6051"), QStringLiteral("661"),
                                 QStringLiteral("612"), QStringLiteral("628"), QStringLiteral("6052"),
                                 QStringLiteral("624"), QStringLiteral("641"), QStringLiteral("638") };
    // Guards the indexing below: lists of different lengths would read past an end or leave a
    // category unchecked.
    ASSERT_EQ(defaultExpenseCategories().size(), size_t(accounts.size()));
    for (int i = 0; i < accounts.size(); ++i)
        EXPECT_EQ(expenseAccount(defaultExpenseCategories()[i]), accounts[i]) << defaultExpenseCategories()[i].toStdString();
    EXPECT_EQ(expenseAccount(QStringLiteral("Fournitures de bureau")), QStringLiteral("6051")); // "eau" in bureau
    EXPECT_EQ(expenseAccount(QStringLiteral("Carburant transport")), QStringLiteral("6042"));
    // An expense with no category falls on 638, the same account as the last default category.
    EXPECT_EQ(expenseAccount(std::nullopt), QStringLiteral("638"));

    using Pair = std::pair<QString, QString>;
    // Each pair is the treasury account followed by the journal code. Cheques keep their own
    // account, 513, but share the bank journal with cards and transfers.
    EXPECT_EQ(treasuryFor(QStringLiteral("card")), (Pair { QStringLiteral("521"), QStringLiteral("BQ") }));
    EXPECT_EQ(treasuryFor(QStringLiteral("transfer")), (Pair { QStringLiteral("521"), QStringLiteral("BQ") }));
    EXPECT_EQ(treasuryFor(QStringLiteral("cheque")), (Pair { QStringLiteral("513"), QStringLiteral("BQ") }));
    EXPECT_EQ(treasuryFor(QStringLiteral("mobile_money")), (Pair { QStringLiteral("552"), QStringLiteral("MM") }));
    EXPECT_EQ(treasuryFor(QStringLiteral("cash")), (Pair { QStringLiteral("571"), QStringLiteral("CA") }));
    // A payment with no recorded method is booked as cash.
    EXPECT_EQ(treasuryFor(std::nullopt), (Pair { QStringLiteral("571"), QStringLiteral("CA") }));
}

TEST_F(ReportDocumentsTest, TheAccountingExportBalancesAndReadsBack)
{
    const AccountingExport exporter(*m_database);
    const QList<JournalLine> lines = exporter.lines(m_session, may());

    // Every entry balances; lines are in date order, then journal.
    QHash<QString, qint64> byEntry;
    for (int i = 0; i < lines.size(); ++i) {
        // The lines of one entry share piece and label. The piece alone would not do, since an
        // expense carries just "DEP"; the label tells one expense from another. Debits add and
        // credits subtract, so a balanced entry ends at 0.
        byEntry[lines[i].piece + lines[i].label] += lines[i].debit - lines[i].credit;
        if (i > 0) {
            // Dates are compared with their time of day, and equal moments fall back to the
            // journal code in text order. That is why the MM payment comes before the VE sale it
            // settles.
            EXPECT_TRUE(lines[i - 1].date < lines[i].date
                        || (lines[i - 1].date == lines[i].date && lines[i - 1].journal <= lines[i].journal));
        }
    }
    for (auto it = byEntry.cbegin(); it != byEntry.cend(); ++it)
        EXPECT_EQ(it.value(), 0) << it.key().toStdString();

    // The first entries: the sale of 00:30 on 1 May, its mobile-money payment, then the
    // uncategorised expense of 00:15 comes before both.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], (JournalLine { QStringLiteral("CA"), at(5, 1, 0, 15), QStringLiteral("DEP"), QStringLiteral("638"),
                                       QStringLiteral("Dépense — Beignets"), 2500, 0 }));
    EXPECT_EQ(lines[2].journal, QStringLiteral("MM"));
    EXPECT_EQ(lines[2].label, QStringLiteral("Encaissement — Client Un"));
    EXPECT_EQ(lines[2].piece, QStringLiteral("MP-123"));
    EXPECT_EQ(lines[4], (JournalLine { QStringLiteral("VE"), at(5, 1, 0, 30), QStringLiteral("FAC-005"), QStringLiteral("4111"),
                                       QStringLiteral("Vente FAC-005 — Client Un"), 6000, 0 }));

    const ReportDocument document = exporter.document(m_session, may(), at(5, 20, 15));
    EXPECT_EQ(document.title, QStringLiteral("Export comptable SYSCOHADA — Boutique Test"));
    ASSERT_EQ(document.tables.size(), 3);
    const QList<QStringList> balance = shown(document.tables[1], document.currency);
    // Columns are account, name, debit, credit and debit less credit: suppliers give 5000 - 18400
    // = -13400. Accounts sort as text, so 4011 comes before 521. The figures tie up with the
    // activity report: 25700 of sales and 1300 of tax credited make 27000, and accounts 6051, 622,
    // 638 and 661 add up to its 94500 of expenses.
    const QList<QStringList> expected {
        { QStringLiteral("4011"), QStringLiteral("Fournisseurs"), fcfa("5000"), fcfa("18400"), fcfa("-13400") },
        { QStringLiteral("4111"), QStringLiteral("Clients"), fcfa("28000"), fcfa("18000"), fcfa("10000") },
        { QStringLiteral("4431"), QStringLiteral("État, TVA facturée sur ventes"), fcfa("200"), fcfa("1300"), fcfa("-1100") },
        { QStringLiteral("4452"), QStringLiteral("État, TVA récupérable sur achats"), fcfa("2746"), fcfa("0"), fcfa("2746") },
        { QStringLiteral("521"), QStringLiteral("Banques"), fcfa("500"), fcfa("31000"), fcfa("-30500") },
        { QStringLiteral("552"), QStringLiteral("Monnaie électronique (Mobile Money)"), fcfa("4000"), fcfa("14000"), fcfa("-10000") },
        { QStringLiteral("571"), QStringLiteral("Caisse"), fcfa("10000"), fcfa("55500"), fcfa("-45500") },
        { QStringLiteral("6011"), QStringLiteral("Achats de marchandises"), fcfa("15654"), fcfa("0"), fcfa("15654") },
        { QStringLiteral("6051"), QStringLiteral("Fournitures non stockables (eau, électricité)"), fcfa("12000"), fcfa("0"), fcfa("12000") },
        { QStringLiteral("622"), QStringLiteral("Locations et charges locatives"), fcfa("50000"), fcfa("0"), fcfa("50000") },
        { QStringLiteral("638"), QStringLiteral("Autres charges externes"), fcfa("2500"), fcfa("0"), fcfa("2500") },
        { QStringLiteral("661"), QStringLiteral("Rémunérations du personnel"), fcfa("30000"), fcfa("0"), fcfa("30000") },
        { QStringLiteral("7011"), QStringLiteral("Ventes de marchandises"), fcfa("3300"), fcfa("25700"), fcfa("-22400") },
        { QStringLiteral("Total"), QString(), fcfa("163900"), fcfa("163900"), fcfa("0") },
    };
    EXPECT_EQ(balance, expected);
    EXPECT_EQ(shown(document.tables[0], document.currency).back(),
              (QStringList { QStringLiteral("Total"), QString(), QString(), QString(), QString(), fcfa("163900"), fcfa("163900") }));
    EXPECT_EQ(document.tables[2].rows.size(), 5);

    // The workbook and the CSV file, read back.
    const std::optional<QString> openpyxl = DocumentReaders::pythonWithOpenpyxl();
    ASSERT_TRUE(openpyxl) << "python3-openpyxl is needed to read the workbook";
    const QString xlsx = save(exportXlsx(document), QStringLiteral("syscohada.xlsx"));
    const auto book = DocumentReaders::run(*openpyxl, { QStringLiteral("-c"), QStringLiteral(
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "print(json.dumps({s.title: [[c.value for c in r] for r in s.iter_rows()] for s in book.worksheets}))\n"), xlsx });
    ASSERT_EQ(book.exitCode, 0) << book.err.toStdString();
    const QJsonObject sheets = QJsonDocument::fromJson(book.out.toUtf8()).object();
    EXPECT_EQ(sheets.keys().size(), 3);
    const QJsonArray journal = sheets.value(QStringLiteral("Journal des écritures")).toArray();
    // Five rows stand before the entries, the headings being the fifth, and one total row follows
    // them.
    ASSERT_EQ(journal.size(), 5 + lines.size() + 1);
    EXPECT_EQ(journal[4].toArray(), QJsonArray({ QStringLiteral("Journal"), QStringLiteral("Date"), QStringLiteral("N° pièce"),
                                                 QStringLiteral("Compte"), QStringLiteral("Libellé"), QStringLiteral("Débit"),
                                                 QStringLiteral("Crédit") }));
    EXPECT_EQ(journal[5].toArray()[1], QStringLiteral("01/05/2024"));
    EXPECT_EQ(journal.last().toArray()[5].toInteger(), 163900);

    const std::optional<QString> python = DocumentReaders::python();
    ASSERT_TRUE(python);
    const QString csv = save(exportCsv(document), QStringLiteral("syscohada.csv"));
    const auto rows = DocumentReaders::run(*python, { QStringLiteral("-c"), QStringLiteral(
        "import csv, json, sys\n"
        "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
        "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n"), csv });
    ASSERT_EQ(rows.exitCode, 0) << rows.err.toStdString();
    qint64 debit = 0;
    qint64 credit = 0;
    int journalLines = 0;
    for (const QJsonValue& value : QJsonDocument::fromJson(rows.out.toUtf8()).array()) {
        const QJsonArray row = value.toArray();
        // Keeps only journal entries: seven fields with a known journal code in front. This leaves
        // out the heading row, whose first field is "Journal", the "Total" row that would double
        // the sums, and the other tables of the file.
        if (row.size() == 7 && QStringList { QStringLiteral("VE"), QStringLiteral("AC"), QStringLiteral("CA"), QStringLiteral("BQ"),
                                             QStringLiteral("MM") }.contains(row[0].toString())) {
            ++journalLines;
            debit += row[5].toString().toLongLong();
            credit += row[6].toString().toLongLong();
        }
    }
    // The count shows that no line was lost or repeated, which equal debit and credit sums alone
    // would not prove.
    EXPECT_EQ(journalLines, lines.size());
    EXPECT_EQ(debit, 163900);
    EXPECT_EQ(credit, 163900);
}

TEST_F(ReportDocumentsTest, TheExportTakesThePeriodStartAndLeavesItsEnd)
{
    DatabaseConnection& db = m_database->connection();
    const QString supplier = db.selectValue(QStringLiteral("SELECT id FROM suppliers")).toString();
    const auto purchase = [&](const QString& number, const QDateTime& date) {
        // Chosen to hit the rounding edge: 1 received out of a total of 10 takes 1/10 of the tax
        // of 5, which is 0.5.
        db.execute(QStringLiteral("INSERT INTO purchases (id, establishment_id, supplier_id, user_id, purchase_number, "
                                  "purchase_date, subtotal, tax_amount, total_amount, received_amount, status) "
                                  "VALUES (?, ?, ?, ?, ?, ?, 5, 5, 10, 1, 'received')"),
                   { newId(), m_session.establishment.id, supplier, m_session.user.id, number, date });
    };
    // Midnight on 1 June is the first moment of the period and midnight on 1 July the first one
    // after it. Only the former may appear.
    purchase(QStringLiteral("ACH-START"), at(6, 1, 0, 0));
    purchase(QStringLiteral("ACH-END"), at(7, 1, 0, 0));
    const QList<JournalLine> lines = AccountingExport(*m_database).lines(m_session, ReportPeriod::of(PeriodKind::month, at(6, 15)));
    // A tax share of one half rounds up; the purchase line of 0 stays.
    const QString label = QStringLiteral("Achat ACH-START — Grossiste Douala");
    // The half rounds up to 1 of tax, leaving 1 - 1 = 0 for the goods and 1 owed to the supplier,
    // so the entry still balances. Comparing the whole list also proves that ACH-END brought in
    // nothing.
    EXPECT_EQ(lines, (QList<JournalLine> {
                         { QStringLiteral("AC"), at(6, 1, 0, 0), QStringLiteral("ACH-START"), QStringLiteral("6011"), label, 0, 0 },
                         { QStringLiteral("AC"), at(6, 1, 0, 0), QStringLiteral("ACH-START"), QStringLiteral("4452"), label, 1, 0 },
                         { QStringLiteral("AC"), at(6, 1, 0, 0), QStringLiteral("ACH-START"), QStringLiteral("4011"), label, 0, 1 },
                     }));
}

TEST_F(ReportDocumentsTest, TheAccountingExportNeedsTheExportRight)
{
    AppSession viewer = m_session;
    // Works on a copy of the session, with the viewing right kept and only the export right taken
    // away, so the refusal can come from nothing else.
    viewer.permissions = { QStringLiteral("reports.view") };
    EXPECT_EQ(messageOf<PermissionDeniedException>([&] { AccountingExport(*m_database).lines(viewer, may()); }),
              QStringLiteral("Action non autorisée (reports.export)."));
}

} // namespace
