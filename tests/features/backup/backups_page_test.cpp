// The backups screen, the online-backup dialog and the recovery-key dialog, offscreen: what each
// right shows, the size texts, the actions through the list and the dialogs, and pictures in
// French and English.

#include "backup_fixture.h"

#include "support/fixtures/accounts_ui_test.h"
#include "support/list_lines.h"
#include "support/loopback/loopback_account_server.h"

#include "features/backup/data/backup_service.h"
#include "features/backup/data/cloud_service.h"
#include "features/backup/domain/backup_texts.h"
#include "features/backup/presentation/backups_page.h"
#include "features/backup/presentation/cloud_backup_dialog.h"
#include "features/backup/presentation/cloud_restore_question.h"
#include "features/backup/presentation/local_restore_question.h"
#include "features/backup/presentation/recovery_key_dialog.h"

#include "core/i18n/app_language.h"
#include "core/platform/host_platform.h"
#include "core/synchronization/sync_service.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace {

// The same pair is registered on the loopback server and then used to connect in linkToAccount, so
// the two uses must stay identical for the connection to succeed.
const QString accountEmail = QStringLiteral("awa@boutique-awa.cm");
const QString accountPassword = QStringLiteral("Compte-en-ligne-42");

// With no current notice holder this gives an empty string, so a comparison with an expected
// message fails with readable output instead of dereferencing null.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// Presses the button of `dialog` showing `text`.
void press(QWidget* dialog, const QString& text)
{
    // The match is on the exact visible text, so callers depend on French being the current
    // language. The search stops at the first match, and returning right after the click leaves
    // the button list untouched in case the click closes the dialog.
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
    // ADD_FAILURE records the failure and carries on. Rejecting the dialog then closes it, because
    // a modal dialog left open would keep its caller waiting.
    if (auto* asDialog = qobject_cast<QDialog*>(dialog))
        asDialog->reject();
}

} // namespace

// Each test starts signed in as the administrator and works on the context's own services, so what
// a test prepares through backups() is what the page and the dialogs then show. The usual course
// is to prepare copies, rights or an answer, trigger an action, wait for it to end, then compare
// the notice, the rows and the restore marker on disk.
class BackupsPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
    }

    void TearDown() override
    {
        // The language is set globally and Pictures leaves it on English, while the other tests
        // compare French sentences. Without this reset their result would depend on the order of
        // the tests.
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    BackupService& backups() { return context().service<BackupService>(); }

    // Rights and services must be set up before this call, since the tests inspect the page as
    // built from them. The chooser reads m_chosenFile when it is asked, not when it is installed,
    // so a test may change the file after the page is open.
    BackupsPage* openPage()
    {
        auto* page = showPage(new BackupsPage(context()));
        page->setFileChooser([this](QWidget*) { return m_chosenFile; });
        return page;
    }

    // Call it after the action that starts the work, as it returns at the first moment the page is
    // not busy. A timeout after 60 seconds is recorded without stopping the test. The final
    // processEvents lets events already queued at that moment be handled before the checks.
    static void waitIdle(BackupsPage& page)
    {
        EXPECT_TRUE(waitUntil([&] { return !page.isBusy(); }, std::chrono::milliseconds(60000)));
        QCoreApplication::processEvents();
    }

    // The server must exist and know the account before connect is called with its origin. It is
    // kept in a member, so it stays alive until the fixture is destroyed, after TearDown, and
    // dialogs opened by the test can still reach it.
    void linkToAccount()
    {
        m_server = std::make_unique<LoopbackAccountServer>();
        m_server->addAccount(accountEmail, accountPassword, QStringLiteral("Boutique Awa SARL"));
        context().service<SyncService>().connect(accountEmail, accountPassword, m_server->origin());
    }

    // An empty string stands for a file choice that was cancelled.
    QString m_chosenFile;
    std::unique_ptr<LoopbackAccountServer> m_server;
};

TEST_F(BackupsPageTest, EachRightShowsItsButtons)
{
    // One flag covers both the recovery key and the import because the two buttons depend on the
    // same right.
    struct Case {
        const char* name;
        QSet<QString> rights;
        bool keyAndImport;
        bool backupNow;
        bool restore;
    };
    const QString view = QStringLiteral("backup.view");
    const QString create = QStringLiteral("backup.create");
    const QString validate = QStringLiteral("backup.validate");
    // The cases separate the rights: adding create to view brings only the backup button, while
    // adding validate brings the key, the import and the restore control. The cloud button and the
    // check link need nothing beyond view.
    const std::vector<Case> cases = {
        { "view only", { view }, false, false, false },
        { "view and create", { view, create }, false, true, false },
        { "view and validate", { view, validate }, true, false, true },
        { "all three", { view, create, validate }, true, true, true },
    };
    // Made once, before the rights are narrowed, so that every case finds exactly one row to
    // inspect.
    backups().create(nullptr);
    for (const Case& c : cases) {
        // Each call has to replace the previous set, not only reduce it: the third case has
        // validate, which the second lacked, and loses create.
        narrowSessionTo(c.rights);
        BackupsPage* page = openPage();
        EXPECT_NE(page->cloudButton(), nullptr) << c.name;
        // A button the session has no right to is expected to be absent, a null pointer, not
        // merely disabled.
        EXPECT_EQ(page->recoveryKeyButton() != nullptr, c.keyAndImport) << c.name;
        EXPECT_EQ(page->importButton() != nullptr, c.keyAndImport) << c.name;
        EXPECT_EQ(page->backupNowButton() != nullptr, c.backupNow) << c.name;
        ASSERT_EQ(page->rows().size(), 1u) << c.name;
        EXPECT_EQ(page->lineOf(0).link, QStringLiteral("Vérifier")) << c.name;
        // The conversion to bool tells whether the line has something to paint as its control,
        // which here means whether a restore is offered.
        EXPECT_EQ(bool(page->lineOf(0).paintControl), c.restore) << c.name;
        delete page;
    }
}

TEST_F(BackupsPageTest, TheSubtitleSaysHowTheCopyIsMade)
{
    BackupsPage* page = openPage();
    const auto* scaffold = page->findChild<PageScaffold*>();
    ASSERT_NE(scaffold, nullptr);
    EXPECT_EQ(scaffold->subtitleLabel()->text(),
              QStringLiteral("Copies chiffrées et cohérentes de la base (copie à chaud de SQLite) avec empreinte SHA-256."));
}

TEST_F(BackupsPageTest, WithoutADatabaseKeyNeitherTheKeyNorTheImportIsOffered)
{
    // The service is replaced before the page is built, with no key as its last argument. The
    // administrator keeps all rights, so the missing key alone explains the two absent buttons.
    context().provide<BackupService>([this](AppContext& c) {
        return std::make_unique<BackupService>(c.database(), directories(), std::nullopt);
    });
    BackupsPage* page = openPage();
    EXPECT_EQ(page->recoveryKeyButton(), nullptr);
    EXPECT_EQ(page->importButton(), nullptr);
    EXPECT_NE(page->backupNowButton(), nullptr);
    EXPECT_NE(page->cloudButton(), nullptr);
}

TEST_F(BackupsPageTest, SizesAndKindsReadAsPeopleExpect)
{
    struct Size {
        qint64 bytes;
        const char* list;
        const char* online;
    };
    // Sizes are rounded to the nearest Ko of 1024 bytes: 511 gives 0, and 512, exactly half, gives
    // 1. The list stays in Ko at any size, whereas the online text changes to Mo at 1,048,576
    // bytes. One byte below, the value rounds to 1024 but is still written in Ko; 1,572,864 bytes
    // is 1.5 times the threshold, hence 1,5 Mo.
    for (const Size& c : { Size { 511, "0", "0 Ko" }, Size { 512, "1", "1 Ko" }, Size { 1023, "1", "1 Ko" },
                           Size { 1'048'575, "1024", "1024 Ko" }, Size { 1'048'576, "1024", "1,0 Mo" },
                           Size { 1'572'864, "1536", "1,5 Mo" } }) {
        Backup row;
        row.backupType = QStringLiteral("manual");
        row.fileSize = c.bytes;
        row.filePath = QStringLiteral("/copies/ostrel.sqlite");
        EXPECT_EQ(backupDetailsLine(row), QStringLiteral("Manuelle  •  %1 Ko\n/copies/ostrel.sqlite").arg(QLatin1String(c.list)))
            << c.bytes;
        EXPECT_EQ(cloudSizeText(c.bytes), QString::fromUtf8(c.online)) << c.bytes;
    }

    struct Kind {
        const char* stored;
        const char* label;
    };
    // Two stored spellings, auto and automatic, share one label. A kind that is not known is shown
    // as stored, as the last case checks.
    for (const Kind& c : { Kind { "manual", "Manuelle" }, Kind { "auto", "Automatique" }, Kind { "automatic", "Automatique" },
                           Kind { "pre_restore", "Avant restauration" }, Kind { "import", "Importée" },
                           Kind { "cloud", "Envoyée en ligne" }, Kind { "auto_cloud", "Automatique, envoyée en ligne" },
                           Kind { "autre", "autre" } })
        EXPECT_EQ(backupKindLabel(QString::fromLatin1(c.stored)), QString::fromUtf8(c.label)) << c.stored;

    struct Usage {
        qint64 usage;
        qint64 quota;
        int permille;
    };
    // The share is in thousandths: 250 of 1000 gives 250. A quota of zero gives 0 instead of a
    // division by zero, and 3000 of 1000 is held at 1000 so the bar can't pass its end.
    for (const Usage& c : { Usage { 500, 0, 0 }, Usage { 0, 1000, 0 }, Usage { 250, 1000, 250 }, Usage { 3000, 1000, 1000 } })
        EXPECT_EQ(cloudUsagePermille(c.usage, c.quota), c.permille) << c.usage << "/" << c.quota;

    // With neither device nor version set, the details shrink to the size, 2048 bytes being 2 Ko,
    // with no stray separator, and the question has no parentheses.
    CloudBackupInfo bare { .id = 3, .size = 2048, .createdAt = QDateTime(QDate(2026, 3, 5), QTime(14, 7)) };
    EXPECT_EQ(cloudBackupDetails(bare), QStringLiteral("2 Ko"));
    EXPECT_EQ(cloudRestoreQuestionText(bare),
              QStringLiteral("Copie du 05/03/2026 14:07. Les données actuelles de ce poste seront remplacées au prochain "
                             "démarrage ; une sauvegarde de sécurité est faite avant."));
    CloudBackupInfo full = bare;
    full.deviceName = QStringLiteral("Caisse 2");
    full.appVersion = QStringLiteral("1.0.0");
    EXPECT_EQ(cloudBackupDetails(full), QStringLiteral("Caisse 2 · 2 Ko · v1.0.0"));
    // Only the beginning is compared, as the device name is the only difference from the full
    // sentence checked above.
    EXPECT_TRUE(cloudRestoreQuestionText(full).startsWith(QStringLiteral("Copie du 05/03/2026 14:07 (Caisse 2). ")));
}

TEST_F(BackupsPageTest, ACopyMadeNowIsListedAndChecked)
{
    BackupsPage* page = openPage();
    // The list starts empty, so the single row awaited below can only come from the click.
    EXPECT_TRUE(page->list()->showsEmptyState());
    page->backupNowButton()->click();
    waitIdle(*page);
    EXPECT_EQ(noticeText(), QStringLiteral("Sauvegarde créée."));
    // The rows are awaited separately because the end of the work does not by itself mean that the
    // list has been refreshed.
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 1; }));

    clickLinePart(*page->list(), 0, CardLinePart::link);
    waitIdle(*page);
    EXPECT_EQ(noticeText(), QStringLiteral("Sauvegarde intègre."));

    // Only the file changes; its row stays as it was. The second check must therefore read the
    // file again to notice the damage, and can't rely on the earlier good result.
    damageByte(page->rows().front().filePath, 5000);
    clickLinePart(*page->list(), 0, CardLinePart::link);
    waitIdle(*page);
    EXPECT_EQ(noticeText(), QStringLiteral("Sauvegarde introuvable ou altérée !"));
}

TEST_F(BackupsPageTest, ARestoreWithoutTheRightToCopyIsRefusedAndSchedulesNothing)
{
    backups().create(nullptr);
    narrowSessionTo({ QStringLiteral("backup.view"), QStringLiteral("backup.validate") });
    BackupsPage* page = openPage();
    // The answer is prepared before the click because the question opens while the click is being
    // handled. The control is present, as the validate right is held, so the refusal comes only
    // after the confirmation.
    answerNextDialog([](QWidget* dialog) { press(dialog, QStringLiteral("Restaurer")); });
    clickLinePart(*page->list(), 0, CardLinePart::control);
    waitIdle(*page);
    EXPECT_EQ(noticeText(), QStringLiteral("Action non autorisée (backup.create)."));
    EXPECT_FALSE(QFile::exists(BackupService::restoreMarker(directories())));
}

TEST_F(BackupsPageTest, AConfirmedRestoreIsScheduled)
{
    const Backup copy = backups().create(nullptr);
    BackupsPage* page = openPage();
    answerNextDialog([](QWidget* dialog) { press(dialog, QStringLiteral("Restaurer")); });
    page->restoreRow(0);
    waitIdle(*page);
    EXPECT_EQ(noticeText(), QStringLiteral("Restauration programmée : redémarrez OStrel."));
    QFile marker(BackupService::restoreMarker(directories()));
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    // The marker holds the path of the copy and nothing else, not even a final newline. The test
    // of another computer's copy shows the longer form.
    EXPECT_EQ(QString::fromUtf8(marker.readAll()), copy.filePath);
}

TEST_F(BackupsPageTest, ACopyOfAnotherComputerOffersThatThisOneReplacesIt)
{
    // The copy's computer is "Caisse 1"; this computer is another one by then.
    context().database().customStatement(QStringLiteral("UPDATE devices SET device_name = 'Caisse 1' WHERE is_current = 1"));
    // The copy must be taken between the two updates: it keeps the database in which the current
    // computer is Caisse 1, while the live database then moves to another id and name.
    const Backup copy = backups().create(nullptr);
    context().database().customStatement(
        QStringLiteral("UPDATE devices SET id = 'poste-b', device_name = 'Caisse 2' WHERE is_current = 1"));
    BackupsPage* page = openPage();

    struct Case {
        const char* name;
        bool replaces;
        QString marker;
    };
    // Unticked, the marker is the path alone; ticked, a second line holding remplace follows it.
    // Both rounds use the same marker, so the second also shows that a new request replaces the
    // earlier one instead of adding to it.
    for (const Case& c : { Case { "kept", false, copy.filePath }, Case { "replaced", true, copy.filePath + QStringLiteral("\nremplace") } }) {
        QString choice;
        QString warning;
        answerNextDialog([&](QWidget* dialog) {
            auto* box = dialog->findChild<QCheckBox*>(QStringLiteral("replaceChoice"));
            ASSERT_NE(box, nullptr);
            choice = box->text();
            warning = dialog->findChild<QLabel*>(QStringLiteral("replaceWarning"))->text();
            box->setChecked(c.replaces);
            press(dialog, QStringLiteral("Restaurer"));
        });
        // Newer copies come first in the list, so the last index designates the copy made above.
        page->restoreRow(int(page->rows().size()) - 1);
        waitIdle(*page);
        EXPECT_EQ(choice, QStringLiteral("Cet ordinateur remplace « Caisse 1 »")) << c.name;
        EXPECT_TRUE(warning.contains(QStringLiteral("« Caisse 1 » ne doit plus être utilisé"))) << c.name;
        QFile marker(BackupService::restoreMarker(directories()));
        ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(marker.readAll()), c.marker) << c.name;
    }
}

TEST_F(BackupsPageTest, AChosenFileThenACancelledKeyQuestionImportNothing)
{
    // The file is a real copy that could be imported, so only the cancelled question explains why
    // nothing is added.
    m_chosenFile = backups().create(nullptr).filePath;
    BackupsPage* page = openPage();
    // The folder and the row count are taken after the copy exists, and compared with themselves
    // later: a cancelled import must leave neither a file nor a row behind.
    const QStringList folder = listing(directories().backups());
    const int rows = count(QStringLiteral("backups"));
    answerNextDialog([](QWidget* dialog) { press(dialog, QStringLiteral("Annuler")); });
    page->importButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->isBusy());
    EXPECT_EQ(count(QStringLiteral("backups")), rows);
    EXPECT_EQ(listing(directories().backups()), folder);

    // No file chosen ends the import before any question.
    m_chosenFile.clear();
    // No dialog answer is prepared here, since the import must end without opening one.
    page->startImport();
    EXPECT_EQ(count(QStringLiteral("backups")), rows);
}

TEST_F(BackupsPageTest, AnImportedCopyIsListedAtOnce)
{
    m_chosenFile = backups().create(nullptr).filePath;
    BackupsPage* page = openPage();
    answerNextDialog([](QWidget* dialog) {
        // A key made only of spaces counts as no key. The import still succeeds because the copy
        // was made on this same computer.
        dialog->findChild<QLineEdit*>()->setText(QStringLiteral("   "));
        press(dialog, QStringLiteral("Importer"));
    });
    page->startImport();
    waitIdle(*page);
    EXPECT_EQ(noticeText(), QStringLiteral("Sauvegarde importée : vous pouvez la restaurer depuis la liste."));
    // The original copy and the imported one make two rows, with the import first as the newer.
    ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 2; }));
    EXPECT_EQ(page->rows().front().backupType, QStringLiteral("import"));
}

TEST_F(BackupsPageTest, TheRecoveryKeyDialogShowsAndCopiesTheKey)
{
    // The key is optional and is dereferenced without a test, which requires a service that was
    // given a database key, as the fixture's is.
    RecoveryKeyDialog dialog(*backups().recoveryKey(), m_window.get());
    dialog.show();
    // The 64 digits are shown in sixteen groups of four, joined by dashes.
    EXPECT_EQ(dialog.keyLabel()->text(),
              QStringLiteral("0123-4567-89AB-CDEF-0123-4567-89AB-CDEF-0123-4567-89AB-CDEF-0123-4567-89AB-CDEF"));
    EXPECT_TRUE(dialog.keyLabel()->font().bold());
    // QFontInfo describes the font really used after matching, where QFont would only repeat what
    // was requested.
    EXPECT_TRUE(QFontInfo(dialog.keyLabel()->font()).fixedPitch());
    EXPECT_EQ(dialog.width(), 520);
    dialog.copyButton()->click();
    // The clipboard receives the text as displayed, dashes included.
    EXPECT_EQ(QApplication::clipboard()->text(), dialog.keyLabel()->text());
    EXPECT_EQ(noticeText(), QStringLiteral("Clé copiée."));

    // It speaks of the system it runs on: Windows only on Windows.
    const QString explanation = dialog.findChild<QLabel*>(QStringLiteral("recoveryKeyExplanation"))->text();
    EXPECT_EQ(explanation, recoveryKeyExplanation(hostPlatformName()));
    // Comparing the two booleans checks both directions: Windows is named on Windows and is absent
    // elsewhere.
    EXPECT_EQ(explanation.contains(QStringLiteral("Windows")), hostPlatformName() == QLatin1String("windows"));
    EXPECT_TRUE(recoveryKeyExplanation(QStringLiteral("windows")).contains(QStringLiteral("ce compte Windows")));
    EXPECT_TRUE(recoveryKeyExplanation(QStringLiteral("windows")).contains(QStringLiteral("réinstallation de Windows")));
    // The platform name is passed in, so the wording for each system is checked whatever machine
    // runs the test.
    for (const char* other : { "linux", "darwin" }) {
        const QString text = recoveryKeyExplanation(QString::fromLatin1(other));
        EXPECT_FALSE(text.contains(QStringLiteral("Windows"))) << other;
        EXPECT_TRUE(text.contains(QStringLiteral("ce compte utilisateur"))) << other;
        EXPECT_TRUE(text.contains(QStringLiteral("réinstallation du système"))) << other;
    }
}

TEST_F(BackupsPageTest, TheOnlineDialogOfAnUnlinkedComputerSaysToLinkItFirst)
{
    CloudBackupDialog dialog(context(), m_window.get());
    dialog.show();
    // No events have been processed on purpose since show, so this is the state before loading
    // ends: the switch appears on but can't be used until the stored setting is known.
    EXPECT_TRUE(dialog.autoBackupSwitch()->isOn());
    EXPECT_FALSE(dialog.autoBackupSwitch()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !dialog.isLoading() && dialog.autoBackupSwitch()->isEnabled(); }, std::chrono::milliseconds(30000)));
    EXPECT_EQ(dialog.size(), QSize(620, 460));
    EXPECT_EQ(dialog.failureMessage(),
              QStringLiteral("Connectez d'abord ce poste à votre compte OStrel (Paramètres → Synchronisation)."));
    EXPECT_EQ(dialog.lastBackupLabel()->text(), QStringLiteral("Aucune sauvegarde en ligne depuis ce poste."));

    dialog.setAutoBackup(false);
    ASSERT_TRUE(waitUntil([&] { return !dialog.autoBackupSwitch()->isOn(); }));
    // The service is asked as well, so the change is known to have reached the setting and not
    // only the switch.
    EXPECT_FALSE(context().service<CloudService>().autoBackupEnabled());
}

TEST_F(BackupsPageTest, TheOnlineDialogUploadsListsAndAsksBeforeARestore)
{
    linkToAccount();
    CloudBackupDialog dialog(context(), m_window.get());
    dialog.show();
    ASSERT_TRUE(waitUntil([&] { return !dialog.isLoading(); }, std::chrono::milliseconds(30000)));
    EXPECT_TRUE(dialog.list()->showsEmptyState());

    dialog.uploadButton()->click();
    // The busy state is set within the click itself, and the disabled button prevents a second
    // upload from starting meanwhile.
    EXPECT_TRUE(dialog.isBusy());
    EXPECT_FALSE(dialog.uploadButton()->isEnabled());
    // The three conditions go together: the upload must have ended, the list must have been
    // reloaded, and the new copy must be in it.
    ASSERT_TRUE(waitUntil([&] { return !dialog.isBusy() && !dialog.isLoading() && dialog.backups().size() == 1; }, std::chrono::milliseconds(60000)));
    EXPECT_EQ(noticeText(), QStringLiteral("Sauvegarde envoyée sur votre espace en ligne."));
    ASSERT_TRUE(waitUntil([&] { return dialog.lastBackupLabel()->text().startsWith(QStringLiteral("Dernière depuis ce poste : ")); }));
    EXPECT_TRUE(dialog.usageLabel()->text().startsWith(QStringLiteral("Espace utilisé : ")));
    // The amount used depends on the size of the copy, so only the fixed beginning, the quota at
    // the end and a bar above zero are checked.
    EXPECT_TRUE(dialog.usageLabel()->text().endsWith(QStringLiteral(" sur 1024,0 Mo"))) << dialog.usageLabel()->text().toStdString();
    EXPECT_GT(dialog.usageBar()->value(), 0);

    // A question cancelled restores nothing.
    int asked = 0;
    // An empty optional means the question was cancelled. The counter proves that the click
    // reached the question, without which the unchanged state below would show nothing.
    dialog.setRestoreQuestion([&asked](QWidget*, const CloudBackupInfo&) {
        ++asked;
        return std::optional<CloudRestoreAnswer>();
    });
    clickLinePart(*dialog.list(), 0, CardLinePart::control);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dialog.isBusy());
    EXPECT_FALSE(QFile::exists(BackupService::restoreMarker(directories())));

    // Confirmed with no key: this computer's own copy is scheduled.
    dialog.setRestoreQuestion([](QWidget*, const CloudBackupInfo&) { return std::optional<CloudRestoreAnswer>(CloudRestoreAnswer {}); });
    dialog.restoreRow(0);
    ASSERT_TRUE(waitUntil([&] { return !dialog.isBusy(); }, std::chrono::milliseconds(60000)));
    EXPECT_EQ(noticeText(), QStringLiteral("Restauration programmée : redémarrez OStrel pour l'appliquer."));
    EXPECT_TRUE(QFile::exists(BackupService::restoreMarker(directories())));
}

TEST_F(BackupsPageTest, Pictures)
{
    linkToAccount();
    // Five rows are awaited below: this manual copy, the import, the automatic one and one for
    // each of the two online backups. Scheduling the restore adds none.
    const Backup manual = backups().create(&session());
    backups().scheduleRestore(session(), manual);
    backups().importFile(session(), manual.filePath, std::nullopt);
    backups().create(nullptr, QStringLiteral("auto_cloud"));
    context().service<CloudService>().backupNow(&session());
    context().service<CloudService>().backupNow(&session());

    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is set before the page and dialogs are built, so that their texts are
        // created in it.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("fr") : QStringLiteral("en");
        BackupsPage* page = openPage();
        // The restore makes its safety copy at the next start, not yet.
        ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 5; }));
        saveScreenshot(m_window.get(), QStringLiteral("backups_page_%1.png").arg(suffix));

        // The dialogs have the window as parent but live on the stack: they are destroyed at the
        // end of each round, which removes them from the window before it could delete them.
        CloudBackupDialog dialog(context(), m_window.get());
        dialog.show();
        // Waiting for the load gives a picture with the online copies in place, and front() below
        // needs a list that is not empty.
        ASSERT_TRUE(waitUntil([&] { return !dialog.isLoading() && dialog.autoBackupSwitch()->isEnabled(); }, std::chrono::milliseconds(30000)));
        saveScreenshot(&dialog, QStringLiteral("cloud_backup_dialog_%1.png").arg(suffix));

        CloudRestoreQuestion question(dialog.backups().front(), &dialog);
        question.show();
        saveScreenshot(&question, QStringLiteral("cloud_restore_question_%1.png").arg(suffix));

        LocalRestoreQuestion local(QStringLiteral("Caisse 1"), m_window.get());
        local.show();
        saveScreenshot(&local, QStringLiteral("local_restore_question_%1.png").arg(suffix));

        RecoveryKeyDialog keyDialog(*backups().recoveryKey(), m_window.get());
        keyDialog.show();
        saveScreenshot(&keyDialog, QStringLiteral("recovery_key_dialog_%1.png").arg(suffix));
        // The page is removed before the next round builds its own in the other language.
        delete page;
    }
}
