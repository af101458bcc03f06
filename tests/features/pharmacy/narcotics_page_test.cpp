// The narcotics register on screen and in its exports: the period, the cells, the refusal
// without the right, the document with one table per product, and the PDF and workbook read
// back with poppler and openpyxl from a Documents folder under a temporary home.

#include "pharmacy_ui_test.h"

#include "shared/documents/document_readers.h"

#include "features/pharmacy/application/dispensing_counter.h"
#include "features/pharmacy/export/narcotics_document.h"
#include "features/pharmacy/presentation/pages/narcotics_page.h"

#include "core/platform/desktop_launcher.h"
#include "shared/widgets/list_table.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Drives the narcotics page against a real dispensing: SetUp receives 5 units of a narcotic and
// sells 2 on a prescription, so the register has exactly two rows to check. The tests follow those
// rows from the on-screen cells to the PDF and workbook, then build the export document from
// hand-made entries, and finally compare the English column names on screen and in the document.
// HOME points into the test's own folder while a test runs, and TearDown puts the former value
// back. The desktop launcher is shared by the whole process, so TearDown also removes whatever
// recorder a test installed.
class NarcoticsPageTest : public PharmacyUiTest
{
protected:
    void SetUp() override
    {
        // Kept before anything changes it, because the variable belongs to the process and
        // outlives this test.
        m_savedHome = qgetenv("HOME");
        PharmacyUiTest::SetUp();
        qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
        QDir().mkpath(m_folder.filePath(QStringLiteral("home/Documents")));
        // A stock of 0 stops addMedicine from receiving its own "L-" batch. Otherwise the register
        // would hold a third entry and the sale would not be row 1.
        m_morphine = addMedicine({ .name = QStringLiteral("Morphine 10 mg"), .price = 1000, .dci = QStringLiteral("Morphine"),
                                   .narcotic = true, .stock = 0 });
        // Quantities are in thousandths: 5000 is 5 units. The far expiry keeps the batch usable,
        // since this fixture runs on the real date and not on a fixed one.
        pharmacy().receiveBatch(session(), { .productId = m_morphine, .batchNumber = QStringLiteral("M1"),
                                             .expiryDate = QStringLiteral("2099-01-31"), .quantity = 5000 });
        const QString cash = db().paymentMethods().selectOne(QStringLiteral("affects_cash = 1"))->id;
        // 2000 thousandths at a price of 1000 come to 2000, which the single cash payment covers
        // exactly. The identity number and address are filled in because the register's last
        // column has to show them.
        pharmacy().dispense(session(), { DispensingCounter::lineOf(*db().products().findById(m_morphine)).copyWith(2000) },
                            { { .paymentMethodId = cash, .amount = 2000, .affectsCash = true } },
                            PrescriptionDraft { .patient = QStringLiteral("Kossi Mensah"), .prescriber = QStringLiteral("Dr Tamblo"),
                                                .date = pharmacy().today(), .idNumber = QStringLiteral("CNI 7"),
                                                .address = QStringLiteral("Lomé") });
    }

    void TearDown() override
    {
        // The recorder captures a vector local to the test body, which is gone by now. Clearing it
        // here also covers a test that stopped early on a failed ASSERT.
        DesktopLauncher::recordInstead({});
        PharmacyUiTest::TearDown();
        qputenv("HOME", m_savedHome);
    }

    QByteArray m_savedHome;
    QString m_morphine;
};

// One continuous scenario: each export reuses the page opened at the start, and the refusal comes
// last because it takes the session's rights away.
TEST_F(NarcoticsPageTest, TheRegisterOnScreenAndItsExports)
{
    auto* page = new NarcoticsPage(*m_context, m_app.get());
    // The sale made in SetUp is dated today, so the default period of the current month contains
    // it without any choice being made.
    EXPECT_EQ(page->period().kind(), PeriodKind::month);
    ASSERT_EQ(page->entries().size(), 2U);
    // Row 0 is the receipt and row 1 the sale. For the sale, 5000 - 2000 leaves 3000, shown as
    // "3", and the receipt column stays blank instead of showing a zero.
    const QStringList sale = page->cellTexts(1);
    EXPECT_EQ(sale[1], QStringLiteral("Morphine 10 mg"));
    EXPECT_EQ(sale[3], QString());
    EXPECT_EQ(sale[4], QStringLiteral("2"));
    EXPECT_EQ(sale[5], QStringLiteral("3"));
    EXPECT_EQ(sale[6], QStringLiteral("M1"));
    // The prescription number is generated, so only the text on either side of it is compared.
    EXPECT_TRUE(sale[7].startsWith(QStringLiteral("Ord. ORD-")));
    EXPECT_TRUE(sale[7].endsWith(QStringLiteral(" — Kossi Mensah — CNI 7 — Lomé — Dr Tamblo")));
    EXPECT_TRUE(page->pdfButton()->isEnabled());

    std::vector<QUrl> revealed;
    // Stands in for the desktop, so no file manager opens during the test. Returning true reports
    // the opening as successful. The vector is captured by reference and must stay alive while the
    // recorder is installed.
    DesktopLauncher::recordInstead([&revealed](const QUrl& target) {
        revealed.push_back(target);
        return true;
    });
    const std::optional<QString> pdf = page->exportAs(ExportFormat::pdf);
    ASSERT_TRUE(pdf);
    const QString firstDay = page->period().firstDay().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(QFileInfo(*pdf).fileName().startsWith(QStringLiteral("registre-stupefiants-") + firstDay));
    EXPECT_TRUE(pdf->startsWith(m_folder.filePath(QStringLiteral("home"))));
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("Registre enregistré : ")));
    ASSERT_NE(Notices::current()->actionButton(), nullptr);
    // Nothing is asserted about the launcher before this click; the button is what must send a
    // target to it.
    Notices::current()->actionButton()->click();
    EXPECT_FALSE(revealed.empty());
    clearNotices();
    // The PDF's text is checked only where pdftotext is installed. The workbook check further down
    // is stricter: without openpyxl the test fails.
    if (DocumentReaders::has(QStringLiteral("pdftotext"))) {
        const auto text = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), *pdf, QStringLiteral("-") });
        ASSERT_EQ(text.exitCode, 0);
        // The title is set with a ligature ("ﬁ"), so only its start is looked for.
        for (const QString& expected : { QStringLiteral("Registre des stup"), QStringLiteral("Morphine 10 mg"),
                                         QStringLiteral("Kossi Mensah"), QStringLiteral("M1") })
            EXPECT_TRUE(text.out.contains(expected)) << expected.toStdString() << text.out.toStdString();
    }

    const std::optional<QString> xlsx = page->exportAs(ExportFormat::xlsx);
    ASSERT_TRUE(xlsx);
    EXPECT_TRUE(xlsx->endsWith(QStringLiteral(".xlsx")));
    const std::optional<QString> openpyxl = DocumentReaders::pythonWithOpenpyxl();
    ASSERT_TRUE(openpyxl) << "python3-openpyxl is needed to read the workbook";
    // The script prints one JSON object, from sheet title to rows of cell values. default=str
    // turns values JSON cannot hold, such as dates, into text instead of raising an error.
    const auto book = DocumentReaders::run(*openpyxl, { QStringLiteral("-c"), QStringLiteral(
        "import json, sys, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "print(json.dumps({s.title: [[c.value for c in r] for r in s.iter_rows()] for s in book.worksheets}, default=str))\n"),
        *xlsx });
    ASSERT_EQ(book.exitCode, 0) << book.err.toStdString();
    const QJsonObject sheets = QJsonDocument::fromJson(book.out.toUtf8()).object();
    // One product was moved, so there is one sheet.
    ASSERT_EQ(sheets.size(), 1);
    bool found = false;
    for (const QJsonValue& row : sheets.begin().value().toArray()) {
        const QJsonArray cells = row.toArray();
        if (cells.size() >= 7 && cells[1] == QStringLiteral("Vente"))
            found = cells[3].toDouble() == 2 && cells[4].toDouble() == 3 && cells[5] == QStringLiteral("M1");
    }
    EXPECT_TRUE(found) << book.out.toStdString();
    delete page;

    // Rights are narrowed before a second page is built, because the first one has already loaded
    // its entries with the full rights. The page must still open, with the refusal in its list and
    // nothing to export.
    narrowSession(*m_context, { QStringLiteral("sales.create") });
    auto* refused = new NarcoticsPage(*m_context, m_app.get());
    EXPECT_EQ(refused->list()->failureMessage(), QStringLiteral("Erreur : Action non autorisée (pharmacy.view)."));
    EXPECT_FALSE(refused->pdfButton()->isEnabled());
    delete refused;
}

// Grouping has to go by product id. Two products share the name "Tramadol", and grouping by name
// would merge them into one table with two unrelated balances.
TEST_F(NarcoticsPageTest, OneTablePerProductEvenUnderOneName)
{
    Product first;
    first.id = QStringLiteral("a");
    first.name = QStringLiteral("Tramadol");
    first.sku = QStringLiteral("TRA-50");
    // Copied from the first, so that only the id and the SKU differ.
    Product second = first;
    second.id = QStringLiteral("b");
    second.sku = QStringLiteral("TRA-100");
    // No other product has this name and it has no SKU, so its table title is the name alone.
    Product other;
    other.id = QStringLiteral("c");
    other.name = QStringLiteral("Codéine");
    const QDateTime at(QDate(2026, 3, 4), QTime(9, 5));
    // The document takes balances as given: the third entry is a loss of 500 with a balance of
    // 4500, though no earlier entry here accounts for the 5000 before it.
    const std::vector<NarcoticEntry> entries {
        { .date = at, .product = other, .movementType = QStringLiteral("purchase"), .quantityIn = 1000, .balance = 1000 },
        { .date = at, .product = first, .movementType = QStringLiteral("purchase"), .quantityIn = 2000, .balance = 2000 },
        { .date = at, .product = second, .movementType = QStringLiteral("loss"), .quantityOut = 500, .balance = 4500 },
    };
    // A day inside the month is enough: 10 March gives the period from 1 to 31 March, and the
    // first day goes into the file name.
    const ReportPeriod march = ReportPeriod::of(PeriodKind::month, QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    const ReportDocument document = narcoticsDocument(entries, march, Currency::of(QStringLiteral("XAF")), at);
    EXPECT_EQ(document.title, QStringLiteral("Registre des stupéfiants"));
    EXPECT_EQ(document.subtitle, QStringLiteral("Du 01/03/2026 au 31/03/2026"));
    ASSERT_EQ(document.tables.size(), 3);
    EXPECT_EQ(document.tables[0].title, QStringLiteral("Codéine"));
    EXPECT_EQ(document.tables[1].title, QStringLiteral("Tramadol — TRA-50"));
    EXPECT_EQ(document.tables[2].title, QStringLiteral("Tramadol — TRA-100"));
    // The date cell carries formatted text, while the balance cell carries the raw thousandths, so
    // 4500 stands for 4.5 units.
    EXPECT_EQ(document.tables[2].rows[0][0].text, std::optional<QString>(QStringLiteral("04/03/2026 09:05")));
    EXPECT_EQ(document.tables[2].rows[0][4].value, std::optional<qint64>(4500));
    EXPECT_EQ(narcoticsBaseName(march), QStringLiteral("registre-stupefiants-2026-03-01"));

    I18n::setCurrent(AppLanguage::fr);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page is built, so that its texts are made in that language. The
        // screenshot name takes the same language, which keeps the two images apart.
        I18n::setCurrent(language);
        auto* page = new NarcoticsPage(*m_context, m_app.get());
        EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("periodBox"))->currentText(),
                  language == AppLanguage::fr ? QStringLiteral("Ce mois") : QStringLiteral("This month"));
        page->resize(1280, 500);
        page->show();
        saveScreenshot(page, QStringLiteral("narcotics_") + PharmacyUiTest::language() + QStringLiteral(".png"));
        // Deletion is only queued here; the fixture's TearDown flushes it before the context goes
        // away.
        page->deleteLater();
    }
    I18n::setCurrent(AppLanguage::fr);
}

} // namespace

// A legal register speaks of stock received and issued, never of the till's cash in and out.
TEST_F(NarcoticsPageTest, InEnglishTheRegisterColumnsAreStockReceiptsAndIssues)
{
    // Both the page and the document must be built while English is current, so French returns
    // only after the two have been made.
    I18n::setCurrent(AppLanguage::en);
    auto* page = new NarcoticsPage(*m_context, m_app.get());
    // The first exported row holds the headers. value(0) gives an empty list when there is no row,
    // which then fails the ASSERT below with a message instead of crashing.
    const QStringList shown = page->list()->exportRows().value(0);
    const ReportDocument document =
        narcoticsDocument(page->entries(), page->period(), Currency::of(QStringLiteral("XAF")), QDateTime::currentDateTime());
    delete page;
    I18n::setCurrent(AppLanguage::fr);
    for (const QStringList& columns : { shown, document.tables.value(0).columns }) {
        // Located by name because the position differs: the screen has a product column that the
        // per-product tables lack. From there the three columns must follow one another.
        const qsizetype receipt = columns.indexOf(QStringLiteral("Receipt"));
        ASSERT_GE(receipt, 0) << columns.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(columns.mid(receipt, 3), (QStringList { QStringLiteral("Receipt"), QStringLiteral("Issue"), QStringLiteral("Balance") }))
            << columns.join(QLatin1Char('|')).toStdString();
    }
}
