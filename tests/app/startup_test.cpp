/*
 * Starts the program on test folders and checks which root widget and screen it ends on, and what
 * it leaves on disk: permissions, key file, database, log and copies. A test prepares the files,
 * calls start() or startIn(), then looks at the result through m_host. Tests that go on to reopen
 * the files or start again from changed ones mostly release m_host and deliver the deferred
 * deletions first, so that the earlier run has let go of the database. The last test goes through
 * a whole restore, from the copy to the restart and the notice after it.
 */
#include "support/fixtures/onboarding_test.h"
#include "support/fixtures/startup_fixture.h"
#include "support/wait.h"
#include "support/widget_test.h"
#include "support/screenshots.h"

#include "app/app.h"
#include "core/database/app_database.h"
#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/open_database_connection.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"
#include "core/database/sync_queue_writer.h"
#include "core/providers/app_context.h"
#include "core/router/router_view.h"
#include "core/security/password_hasher.h"
#include "core/startup/startup_failure_app.h"
#include "core/utils/ids.h"
#include "features/auth/data/auth_service.h"
#include "features/backup/data/backup_service.h"
#include "features/backup/presentation/database_recovery_page.h"
#include "features/backup/presentation/restore_status_line.h"
#include "features/expenses/data/expense_service.h"
#include "features/onboarding/data/setup_service.h"
#include "modules/modules.h"
#include "shared/widgets/placeholder_page.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <sqlite3.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Well formed, so when it is refused the cause is the database and not the format. Some tests use
// it as the wrong key, others as the proper key of databases they make themselves.
constexpr char otherKey[] = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// Gives the name of a placeholder page or the class name of a real one. The result is empty when
// the root is another application, such as the failure or recovery screen, so a comparison with a
// page name then fails.
QString screenOf(QWidget* root)
{
    auto* app = qobject_cast<OstrelApp*>(root);
    if (!app)
        return {};
    QWidget* page = app->content()->currentPage();
    if (auto* placeholder = qobject_cast<PlaceholderPage*>(page))
        return placeholder->screenName();
    return page ? QString::fromLatin1(page->metaObject()->className()) : QString();
}

// The permission bits of a file or folder, 0 when it does not exist.
unsigned modeOf(const QString& path)
{
    // The mask drops the file type and keeps the permissions: a regular file with mode 0100600
    // gives 0600. As a path that does not exist gives 0, it fails the comparison with 0600 or 0700
    // too.
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? unsigned(status.st_mode & 07777) : 0u;
}

// A database of the current schema in `folders` under `key` in `form`, its key file recording it.
void makeDatabase(const AppDirectories& folders, const QString& key, KeyForm form)
{
    // The key goes into its file before the database is opened, because the form is told to the
    // key store alone. The database is a temporary that ends with its statement, and the query
    // fails if the schema is not there.
    folders.ensureCreated();
    DatabaseKeyStore(folders).write(key, form);
    AppDatabase(openDatabaseConnection(folders, key)).customSelect(QStringLiteral("SELECT count(*) FROM organizations"));
}

} // namespace

TEST_F(StartupTest, FirstRunMakesTheFoldersAndFilesOfTheDataTheOwnersAlone)
{
    // The usual mask, under which files are made readable by everyone unless the program says otherwise.
    const mode_t savedMask = ::umask(022);
    // Under 022 a folder asked for with 0777 becomes 0755 and a file asked for with 0666 becomes
    // 0644, so the 0700 and 0600 expected below cannot come from the mask.
    ASSERT_TRUE(qobject_cast<OstrelApp*>(start()));
    ::umask(savedMask);

    const AppDirectories folders = directories();
    for (const QString& folder :
         {pathOf(QStringLiteral("support")), folders.data(), folders.backups(), folders.logs(), folders.documents()})
        EXPECT_EQ(modeOf(folder), 0700u) << folder.toStdString();
    // The connection is open: its write-ahead log and shared memory files exist beside the database.
    const QString database = folders.databaseFile();
    for (const QString& file : {database, database + u"-wal"_s, database + u"-shm"_s, folders.keyFile()})
        EXPECT_EQ(modeOf(file), 0600u) << file.toStdString();
}

TEST_F(StartupTest, FirstRunMakesTheFoldersKeyAndDatabaseThenShowsOnboarding)
{
    QWidget* root = start();
    ASSERT_TRUE(qobject_cast<OstrelApp*>(root)) << root->metaObject()->className();
    EXPECT_EQ(screenOf(root), QStringLiteral("OnboardingPage"));

    const AppDirectories folders = directories();
    for (const QString& folder : {folders.data(), folders.backups(), folders.logs(), folders.documents()})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    const std::optional<QString> key = DatabaseKeyStore(folders).read();
    // An assertion and not an expectation, since the key is dereferenced further down.
    ASSERT_TRUE(key);
    EXPECT_FALSE(isPlaintext(folders.databaseFile()));
    EXPECT_EQ(m_host->context()->databaseKey(), key);
    EXPECT_FALSE(m_host->context()->initiallyConfigured());

    // The window and its connection go before the file is opened directly. Widgets given to
    // deleteLater are freed when their event is delivered; no event loop runs between these lines,
    // so it is delivered by hand.
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(userVersion(*rawConnection(*key)), Schema::currentVersion);
}

TEST_F(StartupTest, ASetUpComputerGoesToTheLoginScreen)
{
    start();
    // The first start has made the database; these rows turn it into that of a shop already set
    // up. The second start, on the same folders, has to notice them.
    m_host->context()->database().organizations().insert(
        OrganizationsCompanion::insert(newId(), QStringLiteral("Boutique"), QStringLiteral("XAF")));
    // A set-up computer has its own current row as well.
    m_host->context()->database().customStatement(
        QStringLiteral("INSERT INTO devices (id, device_name, platform, short_code, is_current) VALUES (?, 'Caisse', 'windows', 'P01', 1)"),
        { newId() });
    QWidget* root = start();
    EXPECT_EQ(screenOf(root), QStringLiteral("LoginPage"));
    EXPECT_TRUE(m_host->context()->initiallyConfigured());
}

TEST_F(StartupTest, AnUnreadableKeyFileEndsOnTheFailureScreenAndIsLogged)
{
    // The folders are made by hand, because the unreadable key file has to be in place before the
    // program first runs.
    directories().ensureCreated();
    QFile keyFile(directories().keyFile());
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly));
    keyFile.write("n'importe quoi");
    // Closing writes the content out, so that the start below reads it.
    keyFile.close();

    auto* failure = qobject_cast<StartupFailureApp*>(start());
    ASSERT_TRUE(failure);
    // The same sentence is expected on the screen and in the log, so what a user reads out can be
    // found there.
    EXPECT_EQ(failure->failure().errorText, QStringLiteral("Fichier de clé illisible."));
    EXPECT_TRUE(failure->failure().hint().startsWith(QStringLiteral("Relancez OStrel.")));
    const QString log = QDir(directories().logs()).filePath(QStringLiteral("demarrage.log"));
    EXPECT_EQ(failure->failure().logFile, log);
    QFile logFile(log);
    ASSERT_TRUE(logFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(logFile.readAll()).contains(QStringLiteral("Fichier de clé illisible.")));

    m_host->resize(1100, 720);
    m_host->show();
    saveScreenshot(m_host.get(), QStringLiteral("startup-failure.png"));
}

TEST_F(StartupTest, AKeyThatDoesNotOpenTheDatabaseFailsWithoutOfferingRecovery)
{
    // This first run makes a database under a key of its own. The key file is then overwritten
    // with another valid key, so that the file is readable but does not fit.
    start();
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DatabaseKeyStore(directories()).write(QString::fromLatin1(otherKey));

    // The cast is the point of the test: a start that offered recovery would have
    // DatabaseRecoveryApp as its root, and the result here would be null.
    auto* failure = qobject_cast<StartupFailureApp*>(start());
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->failure().errorText, QStringLiteral("Clé de chiffrement incorrecte pour cette base."));
}

TEST_F(StartupTest, ALostKeyIsRecoveredOnTheRecoveryScreenWithoutARestart)
{
    start();
    // Copied while the context exists; once the key file is removed, this is the one place the
    // test can take the key from.
    const QString key = *m_host->context()->databaseKey();
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A database without its key file is the state that leads to the recovery screen; the database
    // itself stays untouched.
    ASSERT_TRUE(QFile::remove(directories().keyFile()));

    auto* recovery = qobject_cast<DatabaseRecoveryApp*>(start());
    ASSERT_TRUE(recovery);
    DatabaseRecoveryPage* page = recovery->page();
    auto* field = page->findChild<QPlainTextEdit*>(QStringLiteral("recoveryKey"));
    ASSERT_TRUE(field);

    // 63 digits: the format message, nothing touched.
    field->setPlainText(key.left(63));
    page->submit();
    EXPECT_EQ(page->errorText(), QStringLiteral("La clé compte 64 caractères (chiffres 0-9 et lettres A-F), tirets facultatifs."));
    EXPECT_FALSE(QFile::exists(directories().keyFile()));

    // Another computer's key: refused, no key file written.
    field->setPlainText(DatabaseKeyStore::formatRecovery(QString::fromLatin1(otherKey)));
    // The key is written in the recovery format, so it passes the check that stopped the 63 digits
    // and fails on the database itself.
    page->submit();
    EXPECT_EQ(page->errorText(), QStringLiteral("Cette clé n'ouvre pas la base de données de ce poste."));
    EXPECT_FALSE(QFile::exists(directories().keyFile()));
    // After a refusal the page has to be ready for another try, which the last part of this test
    // makes.
    EXPECT_FALSE(page->isBusy());
    m_host->resize(1100, 720);
    m_host->show();
    saveScreenshot(m_host.get(), QStringLiteral("database-recovery.png"));

    // The recovery key as noted, spread over two lines: the application starts.
    const QString noted = DatabaseKeyStore::formatRecovery(key);
    // The line break falls inside the key, as when it is copied from a note; the page has to read
    // across it.
    field->setPlainText(noted.left(40) + QLatin1Char('\n') + noted.mid(40));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("unlock")), Qt::LeftButton);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The host is the same object as before and has just changed its root widget, which shows that
    // no new start was needed.
    EXPECT_TRUE(qobject_cast<OstrelApp*>(m_host->root()));
    // The key file is back with the original key, so the next start will not ask for it.
    EXPECT_EQ(DatabaseKeyStore(directories()).read(), key);
}

TEST_F(StartupTest, TheRecoveryPageShowsEveryTextWholeInTheProgramsWindow)
{
    // The callback does nothing, as this test looks at the layout and submits no key.
    DatabaseRecoveryApp recovery(directories(), [](const QString&) {});
    // The program's window, and a smaller one.
    for (const QSize size : {QSize(1366, 800), QSize(1100, 720)}) {
        recovery.resize(size);
        recovery.show();
        QApplication::processEvents();
        for (QLabel* label : recovery.findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // The label's rectangle is moved into the coordinates of the whole window, since a
            // label inside nested layouts knows its position just within its parent.
            const QRect shown(label->mapTo(&recovery, QPoint(0, 0)), label->size());
            EXPECT_TRUE(recovery.rect().contains(shown)) << label->text().toStdString() << " at " << size.width();
            // A wrapped label can lie inside the window and still lose its last lines. If its text
            // needs 54 pixels at the current width, a height of 36 would cut it, so the height is
            // compared with what that width asks for.
            if (label->wordWrap()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString() << " at "
                                                                                   << size.width();
            }
        }
        saveScreenshot(&recovery, QStringLiteral("database-recovery-%1x%2.png").arg(size.width()).arg(size.height()));
    }
}

TEST_F(StartupTest, APlainDatabaseWithoutKeyFileIsEncryptedUnderANewKey)
{
    directories().ensureCreated();
    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(directories().databaseFile()).constData(), &plain), SQLITE_OK);
    // SQLite leaves a new file empty until something is written, so a table is created to get a
    // real unencrypted database on disk.
    ASSERT_EQ(sqlite3_exec(plain, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(plain);
    // Checks the starting point; without it the test could pass on a file that was not plain to
    // begin with.
    ASSERT_TRUE(isPlaintext(directories().databaseFile()));

    EXPECT_TRUE(qobject_cast<OstrelApp*>(start()));
    EXPECT_FALSE(isPlaintext(directories().databaseFile()));
    // A key file now exists, so the new key was kept and the next start can open what was
    // encrypted.
    EXPECT_TRUE(DatabaseKeyStore(directories()).read());
}

TEST_F(StartupTest, ACopyBeforeTheUpgradeThatFailsLeavesTheOldFileAndNamesItsStep)
{
    directories().ensureCreated();
    const QString key = QString::fromLatin1("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    DatabaseKeyStore(directories()).write(key);
    // Makes a database as it was at version 9. The connection is a temporary and closes with the
    // statement, before the program opens the file.
    SchemaMigration::createAsOf(*rawConnection(key), 9);
    // A folder where the copy's temporary file should go: the copy cannot be made.
    const QString copy = QDir(directories().backups())
                             .filePath(QStringLiteral("ostrel-avant-migration-v9-vers-v%1.sqlite").arg(Schema::currentVersion));
    ASSERT_TRUE(QDir().mkpath(copy + QStringLiteral(".copie")));

    auto* failure = qobject_cast<StartupFailureApp*>(start());
    ASSERT_TRUE(failure);
    // The text starts with the number of the step that failed, so the copy is named as the cause
    // and not the upgrade after it.
    EXPECT_TRUE(failure->failure().stackTrace.startsWith(QStringLiteral("Étape de démarrage 10 ")))
        << failure->failure().stackTrace.toStdString();
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Still version 9: the upgrade did not go ahead without its copy.
    EXPECT_EQ(userVersion(*rawConnection(key)), 9);
}

TEST_F(StartupTest, ADatabaseOfAnOlderSchemaIsCopiedBeforeItsUpgrade)
{
    directories().ensureCreated();
    const QString key = QString::fromLatin1("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    DatabaseKeyStore(directories()).write(key);
    SchemaMigration::createAsOf(*rawConnection(key), 9);
    // A database left readable by everyone, as earlier versions made it: its copy is private all the same.
    QFile::setPermissions(directories().databaseFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    EXPECT_TRUE(qobject_cast<OstrelApp*>(start()));
    const QString copy = QDir(directories().backups())
                             .filePath(QStringLiteral("ostrel-avant-migration-v9-vers-v%1.sqlite").arg(Schema::currentVersion));
    ASSERT_TRUE(QFile::exists(copy));
    EXPECT_EQ(modeOf(copy), 0600u);
    {
        const SqliteHandle handle = openEncrypted(copy, key, true);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle.get(), "PRAGMA user_version", -1, &statement, nullptr);
        ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
        // The copy keeps the old version while the live database, checked after this block, has
        // the current one; so the copy was made before the upgrade and not after it.
        EXPECT_EQ(sqlite3_column_int(statement, 0), 9);
        // The statement is finalized before the handle closes at the end of the block; SQLite does
        // not fully close a connection that still has open statements.
        sqlite3_finalize(statement);
    }
    EXPECT_EQ(userVersion(m_host->context()->database().connection()), Schema::currentVersion);
}

TEST_F(StartupTest, ANewDatabaseTakesItsKeyRawAndAnOlderOneKeepsOpeningWithItsPassphrase)
{
    // A new installation: its database opens with the raw key and not with the key as a passphrase.
    ASSERT_TRUE(qobject_cast<OstrelApp*>(start()));
    const QString key = *m_host->context()->databaseKey();
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString database = directories().databaseFile();
    EXPECT_EQ(DatabaseKeyStore(directories()).form(), KeyForm::raw);
    // The same key is tried in both forms: keyText gives the raw one, while the bare key is taken
    // as a passphrase. Exactly one may open the file, and openEncrypted throws on the other.
    EXPECT_TRUE(openEncrypted(database, keyText(key, KeyForm::raw), true));
    EXPECT_THROW(openEncrypted(database, key, true), WrongDatabaseKey);

    // An installation made before: its key file records no form and its database takes the key as
    // a passphrase; start-up opens it so and changes neither the key file nor the file's key.
    const AppDirectories older(pathOf(QStringLiteral("older")));
    const QString olderKey = QString::fromLatin1(otherKey);
    makeDatabase(older, olderKey, KeyForm::passphrase);
    // The key file whole, and the database's first 16 bytes: its salt, which a new key replaces.
    const auto leading = [](const QString& path, qint64 size) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
    };
    const QByteArray keyFileBefore = leading(older.keyFile(), 4096);
    const QByteArray saltBefore = leading(older.databaseFile(), 16);
    // The helper returns an empty array when a file cannot be opened. This makes sure that the
    // later comparison is between two real salts and not between two empty results.
    ASSERT_EQ(saltBefore.size(), 16);
    // The start uses the older folders, separate from those of the first half, so neither
    // installation can find the files of the other.
    EXPECT_TRUE(qobject_cast<OstrelApp*>(startIn(older)));
    m_host.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(leading(older.keyFile(), 4096), keyFileBefore);
    EXPECT_EQ(leading(older.databaseFile(), 16), saltBefore) << "not re-keyed";
    EXPECT_TRUE(openEncrypted(older.databaseFile(), olderKey, true));
    // The reverse of the first half: the bare key opens this database and the raw form must still
    // fail.
    EXPECT_THROW(openEncrypted(older.databaseFile(), keyText(olderKey, KeyForm::raw), true), WrongDatabaseKey);
}

TEST_F(StartupTest, ARecoveredKeyKeepsTheFormItsDatabaseTakes)
{
    const QString key = QString::fromLatin1(otherKey);
    for (const KeyForm form : {KeyForm::raw, KeyForm::passphrase}) {
        // Each form has a folder of its own, or the second round would find the database of the
        // first.
        const AppDirectories folders(pathOf(form == KeyForm::raw ? QStringLiteral("raw") : QStringLiteral("passphrase")));
        makeDatabase(folders, key, form);
        // The form was recorded in this file, so it is lost with the key. The typed key does not
        // tell it either, so recovery has to establish it from the database.
        ASSERT_TRUE(QFile::remove(folders.keyFile()));

        auto* recovery = qobject_cast<DatabaseRecoveryApp*>(startIn(folders));
        ASSERT_TRUE(recovery);
        recovery->page()->findChild<QPlainTextEdit*>(QStringLiteral("recoveryKey"))
            ->setPlainText(DatabaseKeyStore::formatRecovery(key));
        recovery->page()->submit();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(qobject_cast<OstrelApp*>(m_host->root()));
        EXPECT_EQ(DatabaseKeyStore(folders).read(), key);
        // A form recorded wrongly would let this run continue but leave the next start with a key
        // file that does not fit the database.
        EXPECT_EQ(DatabaseKeyStore(folders).form(), form);
        // Ends this round's program before the next round starts another one.
        m_host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

namespace {

// The using-declaration makes wizardRequest public here, so a test of another fixture can call it;
// no object of this type is made.
struct WizardAnswers : OnboardingTest {
    using OnboardingTest::wizardRequest;
};

// Presses the button of `dialog` showing `text`.
void press(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text) {
            button->click();
            // Returns at once, because the click may close the dialog and the list of its buttons
            // should not be used after that.
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
    // Without the button the dialog would stay open and whoever opened it would wait on; rejecting
    // it turns a hang into the failure reported above.
    if (auto* asDialog = qobject_cast<QDialog*>(dialog))
        asDialog->reject();
}

// The number of expenses of `description` in the database file at `path`, opened read-only.
int expensesIn(const QString& path, const QString& keyText, const QString& description)
{
    SqliteHandle file = openEncrypted(path, keyText, /*readOnly=*/true);
    sqlite3_stmt* statement = nullptr;
    // Stays -1 when a step fails, so that an unreadable file or table is not mistaken for one
    // without such expenses.
    int count = -1;
    const QByteArray text = description.toUtf8();
    // The steps run in order and stop at the first that fails. SQLITE_TRANSIENT makes SQLite take
    // its own copy of the text.
    if (sqlite3_prepare_v2(file.get(), "SELECT count(*) FROM expenses WHERE description = ?", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_bind_text(statement, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int(statement, 0);
    // Runs on failure as well; a statement that could not be prepared is null, which
    // sqlite3_finalize accepts.
    sqlite3_finalize(statement);
    return count;
}

} // namespace

TEST_F(StartupTest, ARestoreThatWaitsIsShownAndKeepsWhatWasRecordedAfterItInTheSafetyCopy)
{
    start();
    AppContext* first = m_host->context();
    ASSERT_NE(first, nullptr);
    SetupService(first->database(), first->moduleRegistry(), PasswordHasher(4), SystemClock {},
                 SyncQueueWriter(first->database()))
        .setup(WizardAnswers::wizardRequest());
    // The setup was written straight to the database, so a second start lets the program come up
    // as an installation already configured.
    start();
    AppContext& context = *m_host->context();
    // Kept as plain text now, because the safety copy is opened with it after this context is
    // gone.
    const QString keyText = DatabaseKeyStore(directories()).keyTextFor(*context.databaseKey());
    const AppSession session =
        context.service<AuthService>().login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
    auto* app = qobject_cast<OstrelApp*>(m_host->root());
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(app->restoreLine()->isVisibleTo(app));

    BackupService& backups = context.service<BackupService>();
    // The order of the next steps carries the test: copy, scheduled restore, then the expense. The
    // copy cannot contain the expense, so whatever still has it was saved later.
    const Backup copy = backups.create(&session);
    backups.scheduleRestore(session, copy);
    // No copy yet: the safety copy waits for the start.
    EXPECT_EQ(context.database().backups().select().size(), 1U);
    // The line may appear a little after the restore is scheduled, so the test waits for it.
    ASSERT_TRUE(waitUntil([&] { return app->restoreLine()->isVisibleTo(app); }));
    const QString waiting = app->restoreLine()->text()->text();
    EXPECT_TRUE(waiting.contains(QFileInfo(copy.filePath).fileName())) << waiting.toStdString();
    EXPECT_TRUE(app->restoreLine()->restartButton()->isVisibleTo(app));

    // Recorded after « Restaurer ».
    const QString label = QStringLiteral("Carburant du groupe");
    ExpenseDraft draft;
    draft.amount = 7'500;
    draft.description = label;
    // Takes a payment method of this shop that leaves the cash alone, so the expense does not
    // touch the till. Sorting by name makes the choice the same on each run.
    draft.paymentMethodId =
        context.database()
            .connection()
            .selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE establishment_id = ? AND affects_cash = 0 "
                                        "ORDER BY name LIMIT 1"),
                         { session.establishment.id })
            .toString();
    context.service<ExpenseService>().create(session, draft);

    // « Redémarrer maintenant », confirmed: the same window starts again and applies the restore.
    answerNextDialog([](QWidget* dialog) { press(dialog, QStringLiteral("Redémarrer")); });
    // The pointer turns null when the old application is destroyed. Together with a new root of
    // the right type, that shows a real restart and not the old window still standing.
    const QPointer<OstrelApp> before(app);
    app->restoreLine()->restartButton()->click();
    ASSERT_TRUE(waitUntil([&] { return before.isNull() && qobject_cast<OstrelApp*>(m_host->root()) != nullptr; }));
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The application and the context are fetched again, as those from before the restart no
    // longer exist.
    auto* restarted = qobject_cast<OstrelApp*>(m_host->root());
    AppContext& after = *m_host->context();
    // With the marker gone, the next start will not apply the same restore again.
    EXPECT_FALSE(QFile::exists(BackupService::restoreMarker(directories())));
    // The copy was made before the expense, so the restored database must have none.
    EXPECT_EQ(after.database().connection().selectValue(QStringLiteral("SELECT count(*) FROM expenses")).toInt(), 0);

    // The safety copy, listed, holds the expense.
    std::vector<Backup> safety;
    for (const Backup& row : after.database().backups().select())
        if (row.backupType == QLatin1String("pre_restore"))
            safety.push_back(row);
    // Has to stop the test on a mismatch, because front() on an empty list is undefined.
    ASSERT_EQ(safety.size(), 1U);
    const QString safetyFile = after.service<BackupService>().fileOf(safety.front());
    EXPECT_TRUE(after.service<BackupService>().verify(safety.front()));
    // The expense missing from the restored database is found here, so the restore lost nothing
    // recorded while it waited.
    EXPECT_EQ(expensesIn(safetyFile, keyText, label), 1);

    // The first screen says which copy came back and where the safety copy is, until « OK ».
    RestoreStatusLine* line = restarted->restoreLine();
    ASSERT_TRUE(line->isVisibleTo(restarted));
    EXPECT_EQ(line->text()->text(),
              BackupService::restoredNotice(QFileInfo(copy.filePath).fileName(), safetyFile));
    EXPECT_TRUE(line->text()->text().contains(QDir::toNativeSeparators(safetyFile)));
    // The line now reports a restore already done, so it offers to be dismissed and not to
    // restart.
    EXPECT_FALSE(line->restartButton()->isVisibleTo(restarted));
    line->dismissButton()->click();
    EXPECT_FALSE(line->isVisibleTo(restarted));
    // Another start on the same folders checks that the notice is not brought back once it has
    // been dismissed.
    QWidget* third = start();
    EXPECT_FALSE(qobject_cast<OstrelApp*>(third)->restoreLine()->isVisibleTo(third));
}
