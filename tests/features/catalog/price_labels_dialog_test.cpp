// The price labels dialog: counts in the order products were added, the label of each product,
// and printing through printTagLabels to the A4 sheet (no printer) or to the labels printer
// that borrows the receipt printer, here a queue of the private CUPS scheduler.

#include "support/fixtures/accounts_ui_test.h"
#include "support/loopback/loopback_cups_scheduler.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/platform/desktop_launcher.h"
#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/price_labels_dialog.h"
#include "shared/widgets/list_table.h"
#include "features/printing/data/receipt_printer_service.h"
#include "shared/printing/tag_labels_escpos.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/session_money.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cups/cups.h>

namespace {

// Drives PriceLabelsDialog over three products created through the catalog service: one with a
// barcode, one with a promotion and a reference, one with neither. Tests raise the list's own
// signals to change the counts, then read the result from the dialog's labels, the saved PDF or
// the bytes a print queue received. The home folder, the file launcher and the interface language
// are shared by the whole process, so the set-up redirects the first two and the tear-down puts
// all three back.
class PriceLabelsDialogTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        m_savedHome = qgetenv("HOME");
        // The PDF sheet is saved under the home folder, so HOME is pointed into the test's own
        // folder before any dialog prints.
        qputenv("HOME", QFile::encodeName(pathOf(QStringLiteral("home"))));
        // Files that would be opened on the desktop are only noted in m_opened; returning true
        // reports the opening as successful.
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            m_opened << target.toLocalFile();
            return true;
        });
        m_soap = product(QStringLiteral("Savon de Marseille"), 1500, std::nullopt, QStringLiteral("3760001000011"));
        m_rice = product(QStringLiteral("Riz parfumé 5 kg"), 7500, 6900, std::nullopt, QStringLiteral("RIZ-5"));
        m_oil = product(QStringLiteral("Huile de palme"), 2000);
    }
    void TearDown() override
    {
        // The recorder captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        DesktopLauncher::recordInstead({});
        qputenv("HOME", m_savedHome);
        // The screenshots test ends in English; without this the next tests would look for French
        // sentences in an English interface.
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    Product product(const QString& name, qint64 price, std::optional<qint64> promo = std::nullopt,
                    std::optional<QString> barcode = std::nullopt, std::optional<QString> sku = std::nullopt)
    {
        ProductDraft draft;
        draft.name = name;
        draft.salePrice = price;
        draft.promoPrice = promo;
        draft.barcode = barcode;
        draft.sku = sku;
        return context().service<CatalogService>().createProduct(session(), draft);
    }

    PriceLabelsDialog* openDialog()
    {
        auto* dialog = new PriceLabelsDialog(context(), m_window.get());
        // The dialog deletes itself once closed, so the returned pointer must not be used after
        // close().
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    // The painted line of a listed product; none when the search does not list it.
    static std::optional<CardLine> lineOf(PriceLabelsDialog* dialog, const Product& product)
    {
        const int row = dialog->rowOf(product.id);
        return row < 0 ? std::nullopt : std::optional<CardLine>(dialog->lineOf(row));
    }
    // A click on a line's "+" (its control) or "−" (its link).
    static void click(PriceLabelsDialog* dialog, const Product& product, const char* button)
    {
        // An ASSERT in a helper returns from the helper only: for a product that is not listed the
        // failure is recorded and the calling test goes on.
        const int row = dialog->rowOf(product.id);
        ASSERT_GE(row, 0) << product.name.toStdString();
        // Any name other than "addButton" counts as a removal. The signals are emitted directly,
        // so no click has to land on a painted line.
        if (QString::fromLatin1(button) == QStringLiteral("addButton"))
            emit dialog->list()->controlClicked(row);
        else
            emit dialog->list()->linkClicked(row);
    }

    QString money(qint64 amount) { return formatMoney(&session(), amount); }

    QString noticeText() const
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->findChild<QLabel*>(QStringLiteral("noticeMessage"))->text() : QString();
    }

    QByteArray m_savedHome;
    QStringList m_opened;
    Product m_soap;
    Product m_rice;
    Product m_oil;
};

TEST(PriceLabelTest, codes_and_price_texts)
{
    Product product;
    // With neither barcode nor reference the label's code comes from this id: its first twelve
    // hexadecimal digits, without the dash and in capitals, give 0193F2A47B1C.
    product.id = QStringLiteral("0193f2a4-7b1c-7def-8a90-1234567890ab");
    product.name = QStringLiteral("Savon");
    product.salePrice = 1500;
    struct Case {
        std::optional<QString> barcode;
        std::optional<QString> sku;
        QString code;
    };
    // The barcode wins over the reference and the reference over the id; a value made of blanks
    // counts as missing, and the one chosen is trimmed.
    const std::vector<Case> cases = {
        { QStringLiteral(" 3760001000011 "), QStringLiteral("SAV-1"), QStringLiteral("3760001000011") },
        { QStringLiteral("   "), QStringLiteral(" SAV-1 "), QStringLiteral("SAV-1") },
        { std::nullopt, QStringLiteral(" "), QStringLiteral("0193F2A47B1C") },
    };
    // A plain formatter stands in for the session's currency, so the expected texts depend only on
    // how the label is composed.
    const auto money = [](qint64 amount) { return QStringLiteral("%1 F").arg(amount); };
    for (const Case& c : cases) {
        product.barcode = c.barcode;
        product.sku = c.sku;
        EXPECT_EQ(priceLabel(product, money, QStringLiteral("Boutique Awa")),
                  (TagLabel { c.code, QStringLiteral("Savon"), { QStringLiteral("1500 F"), QStringLiteral("Boutique Awa") } }));
    }
    // With a promotion the first line carries both prices, the reduced one first.
    product.promoPrice = 1200;
    EXPECT_EQ(priceLabel(product, money, QStringLiteral("Boutique Awa")).lines.first(),
              QStringLiteral("PROMO 1200 F (au lieu de 1500 F)"));
}

TEST_F(PriceLabelsDialogTest, counts_keep_the_order_of_first_adding_and_survive_the_search)
{
    PriceLabelsDialog* dialog = openDialog();
    auto* print = dialog->findChild<QPushButton*>(QStringLiteral("printButton"));
    auto* total = dialog->findChild<QLabel*>(QStringLiteral("priceLabelsTotal"));
    EXPECT_FALSE(print->isEnabled());
    EXPECT_EQ(total->text(), QStringLiteral("0 étiquette(s)"));
    EXPECT_TRUE(lineOf(dialog, m_oil)->link.isEmpty()) << "no \u2212 before a label is counted";
    // The promotional price is the one listed.
    EXPECT_EQ(lineOf(dialog, m_rice)->details, money(6900) + QStringLiteral(" · RIZ-5"));

    // The counts go oil 1, soap 3, rice 2, then oil 0 and 1 again: 3 + 2 + 1 makes the six labels
    // expected below.
    click(dialog, m_oil, "addButton");
    for (int i = 0; i < 3; ++i)
        click(dialog, m_soap, "addButton");
    click(dialog, m_rice, "addButton");
    click(dialog, m_rice, "addButton");
    // Down to 0 and added again: the oil now comes after the products added meanwhile.
    click(dialog, m_oil, "removeButton");
    click(dialog, m_oil, "addButton");
    EXPECT_EQ(total->text(), QStringLiteral("6 étiquette(s)"));
    EXPECT_TRUE(print->isEnabled());

    // Typed or scanned into the search, Enter included: the list narrows and nothing prints.
    auto* search = dialog->findChild<QLineEdit*>(QStringLiteral("priceLabelsSearch"));
    search->setFocus();
    QTest::keyClicks(search, QStringLiteral("  riz "));
    // In a QDialog, Enter can press a default button, and barcode scanners usually end with that
    // key; printing is already enabled here, so an unwanted print would show in m_opened.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(m_opened.isEmpty());
    // The list narrows some time after the typing, so the soap's disappearance is waited for
    // instead of being checked at once.
    ASSERT_TRUE(waitUntil([&] { return !lineOf(dialog, m_soap); }));
    ASSERT_TRUE(lineOf(dialog, m_rice));
    EXPECT_EQ(lineOf(dialog, m_rice)->amount, QStringLiteral("2"));
    EXPECT_EQ(lineOf(dialog, m_rice)->link, QStringLiteral("\u2212"));

    QStringList titles;
    // The search still shows only the rice, yet the labels cover all the counted products, in the
    // order they were added.
    for (const TagLabel& label : dialog->labels())
        titles << label.title;
    EXPECT_EQ(titles, (QStringList { m_soap.name, m_soap.name, m_soap.name, m_rice.name, m_rice.name, m_oil.name }));
    // Index 3 is the first rice label, after the three for the soap.
    EXPECT_EQ(dialog->labels().at(3).lines,
              (QStringList { QStringLiteral("PROMO ") + money(6900) + QStringLiteral(" (au lieu de ") + money(7500) + QLatin1Char(')'),
                            session().establishment.name }));
}

TEST_F(PriceLabelsDialogTest, without_a_printer_the_labels_become_the_a4_sheet)
{
    PriceLabelsDialog* dialog = openDialog();
    click(dialog, m_soap, "addButton");
    click(dialog, m_rice, "addButton");
    dialog->findChild<QPushButton*>(QStringLiteral("printButton"))->click();

    const QString path = pathOf(QStringLiteral("home/Documents/OStrel/Étiquettes/Étiquettes de prix.pdf"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(m_opened, QStringList { path });
    EXPECT_EQ(noticeText(), QStringLiteral("Enregistré : ") + path);
    // The text is extracted with the pdftotext program, which must be installed where the tests
    // run; "-" sends its result to standard output.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), { path, QStringLiteral("-") });
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    for (const QString& expected : { m_soap.name, QStringLiteral("1 500 FCFA"), QStringLiteral("3760001000011"), m_rice.name,
                                     QStringLiteral("PROMO 6 900 FCFA (au lieu de 7 500 FCFA)"), QStringLiteral("RIZ-5") })
        EXPECT_TRUE(content.contains(expected)) << expected.toStdString() << " in " << content.toStdString();
    // The dialog stays open with its counts.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->total(), 2);
}

TEST_F(PriceLabelsDialogTest, labels_go_to_the_receipt_printer_that_the_labels_role_borrows)
{
    // Gives group and others read and entry rights on the test folder, which holds both the
    // scheduler's files and the queue's output.
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    std::unique_ptr<LoopbackCupsScheduler> scheduler;
    try {
        scheduler = std::make_unique<LoopbackCupsScheduler>(pathOf(QStringLiteral("cups")));
    } catch (const std::exception& failure) {
        // A machine where the scheduler cannot start skips this test instead of failing it.
        GTEST_SKIP() << "the private CUPS scheduler cannot start here: " << failure.what();
    }
    qputenv("CUPS_SERVER", scheduler->server().toUtf8());
    // cupsSetServer applies to the calling thread only, while the job is sent from a worker; the
    // environment variable set just before is what a new thread reads.
    cupsSetServer(scheduler->server().toUtf8().constData());
    const QString output = pathOf(QStringLiteral("labels.prn"));
    scheduler->addFileQueue(QStringLiteral("POS-80"), output);
    PrinterConfig receipt;
    receipt.connection = PrinterConnection::windows;
    receipt.printerName = QStringLiteral("POS-80");
    // Only the receipt role is configured. The labels role has no printer of its own, which is the
    // condition for borrowing this one.
    context().service<ReceiptPrinterService>().save(session(), receipt, PrinterRole::receipt);

    PriceLabelsDialog* dialog = openDialog();
    click(dialog, m_soap, "addButton");
    click(dialog, m_soap, "addButton");
    dialog->findChild<QPushButton*>(QStringLiteral("printButton"))->click();
    // Sent from a worker: the notice comes when the scheduler has taken the job.
    EXPECT_TRUE(waitUntil([&] { return noticeText() == QStringLiteral("2 étiquette(s) envoyée(s) à l'imprimante."); }))
        << noticeText().toStdString();

    // The expected bytes are built from the dialog's own labels, so what is checked here is the
    // path to the printer and the settings used, not the layout of a label.
    const QByteArray expected = tagLabelsEscPos(dialog->labels(), EscPosCharset::pc858, 48, true, 576);
    QByteArray printed;
    // The queue's file can still be growing after the notice, so it is read again in full until it
    // is long enough; any surplus bytes then fail the comparison.
    EXPECT_TRUE(waitUntil([&] {
        QFile file(output);
        printed = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return printed.size() >= expected.size();
    }));
    EXPECT_EQ(printed.toHex(' '), expected.toHex(' '));
    EXPECT_TRUE(m_opened.isEmpty()) << "no PDF instead";
}

TEST_F(PriceLabelsDialogTest, screenshots_in_french_and_english)
{
    for (AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is set before the dialog is built, so that its texts are created in that
        // language.
        I18n::setCurrent(language);
        PriceLabelsDialog* dialog = openDialog();
        click(dialog, m_soap, "addButton");
        click(dialog, m_rice, "addButton");
        click(dialog, m_rice, "addButton");
        saveScreenshot(dialog, language == AppLanguage::en ? QStringLiteral("price_labels_dialog_en.png")
                                                           : QStringLiteral("price_labels_dialog_fr.png"));
        dialog->close();
    }
}

} // namespace
