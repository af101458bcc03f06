// The print settings card and the receipt printer card in their own window: what they show,
// what they save, the checks of the typed fields, test pages with the values on screen through
// a recording transport, the read-only view, and their pictures in French and English.

#include "support/fixtures/accounts_ui_test.h"
#include "support/loopback/loopback_cups_scheduler.h"
#include "support/wait.h"

#include "core/database/app_settings.h"
#include "core/errors/failures.h"
#include "core/database/generated/organization_tables.h"
#include "core/i18n/app_language.h"
#include "core/providers/enabled_modules.h"
#include "core/utils/ids.h"
#include "features/printing/data/print_settings_service.h"
#include "features/printing/data/receipt_printer_service.h"
#include "features/printing/presentation/widgets/print_settings_card.h"
#include "features/printing/presentation/widgets/receipt_printer_card.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <cups/cups.h>

#include <atomic>
#include <functional>
#include <future>

namespace {

// Drives the print settings card and the receipt printer card as a user would, with no real
// printer behind them. SetUp installs a printer service whose transports record what they are
// given, so a press on a test button ends as a SentPage in m_sent, holding the configuration used,
// the bytes and the job name. Saved values are read back through the services, and messages
// through the current notice. Pages are sent from a worker, so a test waits for the buttons to
// come back before it reads m_sent.
struct SentPage {
    PrinterConfig config;
    QByteArray bytes;
    QString jobName;
};

// What a card depends on has to be in place before showCard() builds it: the CUPS address and the
// recording service from SetUp, then the session's rights and the stored settings chosen by the
// test.
class PrintingCardsTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        // No scheduler on this machine's default address: the installed list is empty at once.
        m_noScheduler.listen(QHostAddress::LocalHost, 0);
        // Read before close(), because a closed server reports port 0. Once closed, nothing
        // listens on that port and a connection to it is refused instead of waiting.
        const quint16 port = m_noScheduler.serverPort();
        m_noScheduler.close();
        // Set ahead of the base SetUp, so that nothing started there looks at the machine's own
        // scheduler.
        qputenv("CUPS_SERVER", QStringLiteral("127.0.0.1:%1").arg(port).toUtf8());
        AccountsUiTest::SetUp();
        // Two factories are nested here: the outer one builds the service for the context, the
        // inner one is called by the service with a printer configuration and returns the
        // transport for it. Both capture the fixture, which therefore has to outlive the service.
        context().provide<ReceiptPrinterService>([this](AppContext& c) {
            return std::make_unique<ReceiptPrinterService>(c.database(), [this](const PrinterConfig& config) {
                // Points into the fixture instead of holding copies: the pages land in m_sent, and
                // the hook is looked up at the moment of sending, so a test may set m_beforeSend
                // after its card is built.
                struct Recorder final : PrinterTransport {
                    std::vector<SentPage>* pages;
                    PrinterConfig config;
                    const std::function<void()>* beforeSend;
                    void send(const QByteArray& bytes, const QString& jobName) override
                    {
                        // Calling an empty std::function throws, hence the check. The hook runs
                        // before the page is recorded, so a hook that throws leaves m_sent as it
                        // was.
                        if (*beforeSend)
                            (*beforeSend)();
                        pages->push_back({ config, bytes, jobName });
                    }
                };
                auto recorder = std::make_unique<Recorder>();
                recorder->pages = &m_sent;
                recorder->beforeSend = &m_beforeSend;
                recorder->config = config;
                return std::unique_ptr<PrinterTransport>(std::move(recorder));
            });
        });
        signInAdmin();
    }
    void TearDown() override
    {
        // The language is shared by the whole process. Resetting it here covers a test that
        // stopped halfway in English, as the other tests compare French texts.
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // Builds a new card at each call, so it shows what is stored at that moment; tests that need a
    // stored printer write it first.
    template <typename Card>
    Card* showCard()
    {
        auto* card = new Card(context(), nullptr);
        return showPage(card);
    }

    // Gives an empty string when no notice is shown, which lets a test check that nothing has been
    // said yet.
    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->findChild<QLabel*>(QStringLiteral("noticeMessage"))->text() : QString();
    }

    // A missing widget is reported but null is still returned, since ASSERT macros cannot be used
    // in a function that returns a value. Where absence is the expected result, tests call
    // findChild() directly.
    template <typename Widget>
    static Widget* child(QWidget* card, const char* name)
    {
        auto* widget = card->findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_TRUE(widget) << name;
        return widget;
    }

    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is emitted by hand to make the card react as it would to a click.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

    static QStringList items(QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    // Goes through key presses rather than setText(), so the field emits textEdited() and applies
    // its validator as for real typing. An empty text just clears the field.
    static void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }

    // Enables a module for the session's shop, as the modules screen would.
    void enableModule(const QString& code)
    {
        // The size check protects front() from an empty result. A failed ASSERT leaves this helper
        // only, and the calling test goes on.
        const std::vector<ModuleRecord> modules = db().modules().select(QStringLiteral("code = ?"), { code });
        ASSERT_EQ(modules.size(), 1u) << code.toStdString();
        EstablishmentModulesCompanion row =
            EstablishmentModulesCompanion::insert(newId(), session().establishment.id, modules.front().id);
        row.isEnabled = true;
        db().establishmentModules().insert(row);
        // The enabled modules catch up with the database after the insert, not during it. Until a
        // first value is there, value_or() stands in an empty set and the wait continues.
        ASSERT_TRUE(waitUntil([&] { return context().enabledModules().codes().value_or(QSet<QString>()).contains(code); }));
    }

    // Reads through the service and not from the card, so it shows what was really saved for this
    // shop, device and role, whatever is on screen.
    PrinterConfig stored(PrinterRole role)
    {
        return context().service<ReceiptPrinterService>().load(session().establishment.id, session().deviceId, role);
    }

    // Presses a test button and waits until the printer has answered (the buttons come back).
    static void testWith(QPushButton* button)
    {
        button->click();
        // Relies on the click having disabled the button before it returns; otherwise the wait
        // would end at once, before the page was recorded.
        EXPECT_TRUE(waitUntil([button] { return button->isEnabled(); }));
    }

    QTcpServer m_noScheduler;
    // Written by the worker that sends a test page; read once the card is no longer busy.
    std::vector<SentPage> m_sent;
    // Run on the sending worker before a page is recorded (to hold the printer or make it fail).
    std::function<void()> m_beforeSend;
};

TEST_F(PrintingCardsTest, print_settings_are_edited_and_saved_on_demand)
{
    auto* card = showCard<PrintSettingsCard>();
    auto* save = child<QPushButton>(card, "savePrintSettingsButton");
    // Nothing has been edited yet, so there is nothing to save.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_EQ(child<QLineEdit>(card, "receiptFooterField")->text(), QStringLiteral("Merci de votre visite !"));
    EXPECT_EQ(child<QComboBox>(card, "autoPrintChoice")->currentText(), QStringLiteral("Ne rien imprimer"));
    EXPECT_TRUE(child<QCheckBox>(card, "receiptLogoSwitch")->isChecked());

    // The edits below match the fields of expected one for one: the second segment is mm58, the
    // second auto-print choice is receipt, the logo goes off, one footer is emptied and the other
    // filled.
    child<SegmentedControl>(card, "receiptWidthChoice")->segments().at(1)->click();
    choose(child<QComboBox>(card, "autoPrintChoice"), 1);
    child<QCheckBox>(card, "receiptLogoSwitch")->click();
    type(child<QLineEdit>(card, "receiptFooterField"), QString());
    child<QPlainTextEdit>(card, "invoiceFooterField")->setFocus();
    QTest::keyClicks(child<QPlainTextEdit>(card, "invoiceFooterField"), QStringLiteral("Wave 77 000 00 00"));
    EXPECT_TRUE(save->isEnabled());
    save->click();

    EXPECT_EQ(noticeText(), QStringLiteral("Réglages d'impression enregistrés."));
    // Saving makes the values on screen the stored ones, so the button goes off again.
    EXPECT_FALSE(save->isEnabled());
    // Starts from the default settings, so the comparison also fails if saving disturbs a field
    // that was not edited.
    PrintSettings expected;
    expected.receiptWidth = ReceiptWidth::mm58;
    expected.autoPrint = AutoPrint::receipt;
    expected.showLogoOnReceipt = false;
    // An emptied footer must stay empty when loaded, and not fall back to "Merci de votre visite
    // !".
    expected.receiptFooter = QString();
    expected.invoiceFooter = QStringLiteral("Wave 77 000 00 00");
    EXPECT_EQ(context().service<PrintSettingsService>().load(session().establishment.id), expected);
}

// The card names the PDF viewer this platform has, in both languages.
TEST_F(PrintingCardsTest, the_explanation_names_the_viewer_of_this_platform)
{
    for (const AppLanguage language : AppLanguages::all) {
        I18n::setCurrent(language);
        // Built after the language is set, and its text is copied before French comes back on the
        // next line but one, so the checks below work on the copy.
        auto* settings = showCard<PrintSettingsCard>();
        const QString explanation = child<QLabel>(settings, "cardExplanation")->text();
        I18n::setCurrent(AppLanguage::fr);
#ifdef Q_OS_WIN
        EXPECT_TRUE(explanation.contains(QStringLiteral("Windows"))) << explanation.toStdString();
#else
        EXPECT_FALSE(explanation.contains(QStringLiteral("Windows"))) << explanation.toStdString();
#endif
        // The English text must have the full words "PDF viewer"; for French the mention of PDF is
        // enough.
        EXPECT_TRUE(explanation.contains(language == AppLanguage::en ? QStringLiteral("PDF viewer") : QStringLiteral("PDF")))
            << explanation.toStdString();
    }
}

TEST_F(PrintingCardsTest, cards_are_read_only_without_the_settings_right)
{
    // Done before any card is shown, so both cards are built for a session that has no right to
    // change settings.
    narrowSessionTo({ QStringLiteral("sales.view") });
    auto* settings = showCard<PrintSettingsCard>();
    // The button is absent, not merely disabled, while the fields remain visible but locked.
    EXPECT_FALSE(settings->findChild<QPushButton*>(QStringLiteral("savePrintSettingsButton")));
    EXPECT_FALSE(child<QLineEdit>(settings, "receiptFooterField")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(settings, "autoPrintChoice")->isEnabled());

    PrinterConfig receipt;
    receipt.connection = PrinterConnection::network;
    receipt.host = QStringLiteral("192.168.1.50");
    // Written straight to the settings, because this session has no save button to go through. The
    // key carries the role and the device, the row belongs to the shop, and the value is the
    // configuration as JSON.
    AppSettings(db()).write(printerRoleKey(PrinterRole::receipt, session().deviceId),
                            QString::fromStdString(receipt.toJson().dump()), session().establishment.id);
    auto* printers = showCard<ReceiptPrinterCard>();
    EXPECT_FALSE(printers->findChild<QPushButton*>(QStringLiteral("savePrintersButton")));
    EXPECT_FALSE(child<QComboBox>(printers, "connectionChoice")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(printers, "addressField")->isEnabled());
    // Tests stay open to everyone.
    testWith(child<QPushButton>(printers, "testPageButton"));
    ASSERT_EQ(m_sent.size(), 1u);
    // The page went to the stored address, so a read-only card still tests the real configuration.
    EXPECT_EQ(m_sent[0].config.host, QStringLiteral("192.168.1.50"));
    EXPECT_EQ(noticeText(), QStringLiteral("Page d'essai envoyée."));
}

TEST_F(PrintingCardsTest, connections_offered_per_role)
{
    auto* card = showCard<ReceiptPrinterCard>();
    // Without the restaurant, laundry and catalog modules only receipts are offered.
    EXPECT_EQ(card->offeredRoles(), QList<PrinterRole> { PrinterRole::receipt });
    // With a single role there is nothing to choose from, so the control does not exist.
    EXPECT_FALSE(card->findChild<SegmentedControl*>(QStringLiteral("roleChoice")));
    // The catalog module offers the labels role; without the restaurant there is no kitchen or bar.
    enableModule(QStringLiteral("catalog"));
    // The card already on screen picks up the new role; it is not rebuilt.
    EXPECT_EQ(card->offeredRoles(), (QList<PrinterRole> { PrinterRole::receipt, PrinterRole::labels }));
    EXPECT_TRUE(card->findChild<SegmentedControl*>(QStringLiteral("roleChoice")));
    auto* connection = child<QComboBox>(card, "connectionChoice");
    EXPECT_EQ(items(connection), (QStringList { QStringLiteral("Aucune (visionneuse PDF)"),
                                                QStringLiteral("Imprimante installée sur le poste (USB)"),
                                                QStringLiteral("Imprimante réseau (adresse IP)") }));
    // Labels have one more choice, the receipt printer, at index 1. It shifts the rest: the
    // network is index 2 for receipts but 3 for labels, and an installed printer 1 and 2.
    card->selectRole(PrinterRole::labels);
    EXPECT_EQ(items(connection), (QStringList { QStringLiteral("Aucune (PDF dans la visionneuse)"),
                                                QStringLiteral("Même imprimante que les tickets de caisse"),
                                                QStringLiteral("Imprimante installée sur le poste (USB)"),
                                                QStringLiteral("Imprimante réseau (adresse IP)") }));
    // With nothing stored, labels borrow the receipt printer by default.
    EXPECT_EQ(connection->currentText(), QStringLiteral("Même imprimante que les tickets de caisse"));
    EXPECT_TRUE(child<QCheckBox>(card, "autoPrintSwitch")->isVisible());

    // A labels printer in ZPL shows its format and resolution instead of the ESC/POS settings.
    choose(connection, 3);
    // The second language is ZPL. It replaces the character set with a label format, which starts
    // at 50 × 30 mm.
    choose(child<QComboBox>(card, "labelLanguageChoice"), 1);
    EXPECT_TRUE(child<QComboBox>(card, "labelFormatChoice")->isVisible());
    EXPECT_EQ(child<QComboBox>(card, "labelFormatChoice")->currentText(), QStringLiteral("50 × 30 mm"));
    EXPECT_FALSE(child<QComboBox>(card, "charsetChoice")->isVisible());
    // With no installed printer the Windows name is typed.
    choose(connection, 2);
    EXPECT_TRUE(child<QLineEdit>(card, "printerNameField")->isVisible());
    EXPECT_FALSE(child<QComboBox>(card, "printerChoice")->isVisible());
}

TEST_F(PrintingCardsTest, invalid_port_or_columns_refuse_switching_testing_and_saving)
{
    auto* card = showCard<ReceiptPrinterCard>();
    enableModule(QStringLiteral("catalog"));
    choose(child<QComboBox>(card, "connectionChoice"), 2);
    // Tries the three ways out of a form with bad values: changing role, testing and saving. The
    // notice is cleared after each, so a later check cannot pass on the message left by an earlier
    // one.
    const auto refusedWith = [&](const QString& port, const QString& columns) {
        type(child<QLineEdit>(card, "portField"), port);
        type(child<QLineEdit>(card, "columnsField"), columns);
        card->selectRole(PrinterRole::labels);
        // The refused switch keeps the receipt role on screen, with the bad value still there to
        // correct.
        EXPECT_EQ(card->selectedRole(), PrinterRole::receipt);
        EXPECT_EQ(noticeText(), QStringLiteral("Port ou nombre de caractères par ligne invalide (24 à 80)."));
        clearNotices();
        child<QPushButton>(card, "testPageButton")->click();
        EXPECT_EQ(noticeText(), QStringLiteral("Port ou nombre de caractères par ligne invalide (24 à 80)."));
        clearNotices();
        // Bad values do not disable the button; the refusal comes when it is pressed.
        EXPECT_TRUE(child<QPushButton>(card, "savePrintersButton")->isEnabled());
        EXPECT_TRUE(child<QPushButton>(card, "savePrintersButton")->isVisible());
        child<QPushButton>(card, "savePrintersButton")->click();
        EXPECT_EQ(noticeText(), QStringLiteral("Port ou nombre de caractères par ligne invalide (24 à 80)."));
        clearNotices();
    };
    // One field is wrong at a time. 0 and 70000 fall outside the ports 1 to 65535, with the
    // columns left empty, which is allowed; then 20 columns is below 24 with a good port; last,
    // "abc" is no number beside a good 48.
    refusedWith(QStringLiteral("0"), QString());
    refusedWith(QStringLiteral("70000"), QString());
    refusedWith(QStringLiteral("9100"), QStringLiteral("20"));
    refusedWith(QStringLiteral("abc"), QStringLiteral("48"));
    EXPECT_TRUE(m_sent.empty());
    // The network connection was chosen on screen, but after four refused saves the stored one is
    // still none.
    EXPECT_EQ(stored(PrinterRole::receipt).connection, PrinterConnection::none);

    type(child<QLineEdit>(card, "addressField"), QStringLiteral(" 10.0.0.7 "));
    type(child<QLineEdit>(card, "portField"), QStringLiteral(" 9101 "));
    type(child<QLineEdit>(card, "columnsField"), QString());
    // Counts the signal, so that a save announced twice fails as much as one never announced.
    int announced = 0;
    QObject::connect(card, &ReceiptPrinterCard::printersSaved, card, [&announced] { ++announced; });
    child<QPushButton>(card, "savePrintersButton")->click();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(noticeText(), QStringLiteral("Imprimantes enregistrées pour ce poste."));
    const PrinterConfig saved = stored(PrinterRole::receipt);
    EXPECT_EQ(saved.connection, PrinterConnection::network);
    EXPECT_EQ(saved.host, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(saved.port, 9101);
    EXPECT_FALSE(saved.columns);
    // Once saved, no role differs from what is stored, and the save button goes off with it.
    EXPECT_TRUE(card->changedRoles().isEmpty());
    EXPECT_FALSE(child<QPushButton>(card, "savePrintersButton")->isEnabled());
}

TEST_F(PrintingCardsTest, tests_follow_borrowed_printers_through_the_values_on_screen)
{
    auto* card = showCard<ReceiptPrinterCard>();
    enableModule(QStringLiteral("catalog"));
    // Labels borrow the receipt printer, which has none yet.
    card->selectRole(PrinterRole::labels);
    // A plain click and not testWith(): the refusal is told at once, with nothing sent to wait
    // for.
    child<QPushButton>(card, "testPageButton")->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Aucune imprimante raccordée pour les tickets de caisse."));
    EXPECT_TRUE(m_sent.empty());

    // The receipt printer is typed, not saved; labels follow it, with the drawer on receipts.
    card->selectRole(PrinterRole::receipt);
    choose(child<QComboBox>(card, "connectionChoice"), 2);
    type(child<QLineEdit>(card, "addressField"), QStringLiteral("192.168.1.100"));
    // Picks the second drawer pin, which decides the drawer bytes looked for further down.
    child<SegmentedControl>(card, "drawerPinChoice")->segments().at(1)->click();
    testWith(child<QPushButton>(card, "testDrawerButton"));
    card->selectRole(PrinterRole::labels);
    testWith(child<QPushButton>(card, "testPageButton"));

    // The drawer test comes first and the labels page second. An ASSERT, because the lines below
    // index both.
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[0].config.host, QStringLiteral("192.168.1.100"));
    EXPECT_EQ(m_sent[0].jobName, QStringLiteral("OStrel essai"));
    EXPECT_TRUE(m_sent[0].bytes.contains(QByteArray("Page d'essai - Tickets de caisse")));
    // The drawer test sends the drawer command along with a receipt page. The same bytes must be
    // missing from the labels page: labels borrow the printer, not its drawer.
    EXPECT_TRUE(m_sent[0].bytes.contains(QByteArray::fromHex("1b700119fa")));
    EXPECT_EQ(m_sent[1].config.host, QStringLiteral("192.168.1.100"));
    // The É of "Étiquettes" is expected as the single byte 0x90 of the printer's character set,
    // where UTF-8 would take two.
    EXPECT_TRUE(m_sent[1].bytes.contains(QByteArray("Page d'essai - ") + QByteArray("\x90tiquettes")));
    EXPECT_FALSE(m_sent[1].bytes.contains(QByteArray::fromHex("1b700119fa")));
    // Testing saves nothing and marks nothing beyond the edit.
    EXPECT_EQ(stored(PrinterRole::receipt).connection, PrinterConnection::none);
    // Labels were shown and tested but not edited, so they are not among the changed roles.
    EXPECT_EQ(card->changedRoles(), QList<PrinterRole> { PrinterRole::receipt });
}

TEST_F(PrintingCardsTest, a_test_page_goes_from_a_worker_and_its_outcome_is_told_when_the_printer_answers)
{
    auto* card = showCard<ReceiptPrinterCard>();
    choose(child<QComboBox>(card, "connectionChoice"), 2);
    type(child<QLineEdit>(card, "addressField"), QStringLiteral("192.168.1.100"));
    auto* page = child<QPushButton>(card, "testPageButton");
    auto* drawer = child<QPushButton>(card, "testDrawerButton");

    // A printer that takes its time: the card is back at once, only its test buttons wait.
    std::promise<void> answer;
    // Shared because the hook is stored in a std::function, which needs a callable that can be
    // copied, and a plain std::future cannot be.
    const std::shared_future<void> answered = answer.get_future().share();
    // Atomic, as the worker writes it while the test thread polls it.
    std::atomic<bool> sending = false;
    m_beforeSend = [&sending, answered] {
        sending = true;
        answered.wait();
    };
    page->click();
    // From here the worker is known to be held inside send(), so the checks below see a busy
    // printer and not one that has not started or has already finished.
    ASSERT_TRUE(waitUntil([&] { return sending.load(); }));
    EXPECT_FALSE(page->isEnabled());
    EXPECT_FALSE(drawer->isEnabled());
    // No outcome is announced while the printer has not answered.
    EXPECT_EQ(noticeText(), QString());
    QTest::mouseClick(child<QPushButton>(card, "testPageButton"), Qt::LeftButton); // a second press waits too
    answer.set_value();
    // The buttons come back once the outcome has reached the card, so the notice and m_sent can be
    // read from here on.
    ASSERT_TRUE(waitUntil([&] { return page->isEnabled(); }));
    EXPECT_TRUE(drawer->isEnabled());
    EXPECT_EQ(noticeText(), QStringLiteral("Page d'essai envoyée."));
    // Still a single page: the press on the disabled button was dropped, not queued for later.
    EXPECT_EQ(m_sent.size(), 1u);

    // A printer that fails: its reason is the card's error notice, and the card can test again.
    clearNotices();
    // Replaced while no worker is sending. The exception is thrown on the worker, and its message
    // must reach the notice word for word.
    m_beforeSend = [] { throw BusinessException(QStringLiteral("Envoi incomplet à l'imprimante « 192.168.1.100 ».")); };
    testWith(page);
    EXPECT_EQ(noticeText(), QStringLiteral("Envoi incomplet à l'imprimante « 192.168.1.100 »."));
    // The hook threw before the page was recorded, so the count has not moved.
    EXPECT_EQ(m_sent.size(), 1u);
}

TEST_F(PrintingCardsTest, installed_printers_come_from_the_spooler)
{
    // Opens the test folder to the group and to others for reading and entering, while its owner
    // alone may write. Done before the scheduler is started.
    QFile::setPermissions(m_folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                               | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    std::unique_ptr<LoopbackCupsScheduler> scheduler;
    // A machine where the scheduler cannot start skips the test instead of failing it; GTEST_SKIP
    // also leaves the test body.
    try {
        scheduler = std::make_unique<LoopbackCupsScheduler>(pathOf(QStringLiteral("cups")));
    } catch (const std::exception& failure) {
        GTEST_SKIP() << "the private CUPS scheduler cannot start here: " << failure.what();
    }
    // Replaces the dead address from SetUp. Both calls are needed, as libcups keeps its server per
    // thread: cupsSetServer() changes the calling thread, and the variable serves threads that
    // start using CUPS later.
    qputenv("CUPS_SERVER", scheduler->server().toUtf8());
    cupsSetServer(scheduler->server().toUtf8().constData());
    // Added in reverse alphabetical order, so that the expected list, Caisse then Zebra, shows
    // that the names are sorted.
    scheduler->addFileQueue(QStringLiteral("Zebra"), pathOf(QStringLiteral("zebra.prn")));
    scheduler->addFileQueue(QStringLiteral("Caisse"), pathOf(QStringLiteral("caisse.prn")));
    PrinterConfig receipt;
    receipt.connection = PrinterConnection::windows;
    // A name that matches neither queue, as when a printer was removed after being chosen.
    receipt.printerName = QStringLiteral("Ancienne");
    AppSettings(db()).write(printerRoleKey(PrinterRole::receipt, session().deviceId),
                            QString::fromStdString(receipt.toJson().dump()), session().establishment.id);

    auto* card = showCard<ReceiptPrinterCard>();
    auto* choice = child<QComboBox>(card, "printerChoice");
    EXPECT_TRUE(choice->isVisible());
    EXPECT_FALSE(child<QLineEdit>(card, "printerNameField")->isVisible());
    EXPECT_EQ(items(choice), (QStringList { QStringLiteral("Caisse"), QStringLiteral("Zebra") }));
    // A stored name that is not installed shows no choice, and saving without choosing keeps it.
    EXPECT_EQ(choice->currentIndex(), -1);
    // An unrelated change, there to make saving possible while the printer choice stays untouched.
    child<QCheckBox>(card, "cutSwitch")->click();
    child<QPushButton>(card, "savePrintersButton")->click();
    EXPECT_EQ(stored(PrinterRole::receipt).printerName, QStringLiteral("Ancienne"));
    EXPECT_FALSE(stored(PrinterRole::receipt).cut);

    // Index 1 is Zebra in the sorted list. The choice is not saved, and the test page must still
    // use it.
    choose(choice, 1);
    testWith(child<QPushButton>(card, "testPageButton"));
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].config.printerName, QStringLiteral("Zebra"));
}

TEST_F(PrintingCardsTest, screenshots_in_french_and_english)
{
    // A network printer is stored first, so that the receipt card is pictured with its connection
    // filled in.
    PrinterConfig receipt;
    receipt.connection = PrinterConnection::network;
    receipt.host = QStringLiteral("192.168.1.100");
    AppSettings(db()).write(printerRoleKey(PrinterRole::receipt, session().deviceId),
                            QString::fromStdString(receipt.toJson().dump()), session().establishment.id);
    // Brings in the labels role, and with it the role control, which a card with receipts alone
    // does not have.
    enableModule(QStringLiteral("catalog"));
    for (AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the cards are built, so they are created in that language. The last pass
        // leaves English on, and TearDown puts French back.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::en ? QStringLiteral("_en.png") : QStringLiteral("_fr.png");
        saveScreenshot(showCard<PrintSettingsCard>(), QStringLiteral("print_settings_card") + suffix);
        saveScreenshot(showCard<ReceiptPrinterCard>(), QStringLiteral("receipt_printer_card") + suffix);
    }
}

} // namespace
