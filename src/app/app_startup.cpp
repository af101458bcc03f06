#include "app/app_startup.h"

#include "core/errors/file_system_error.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "app/restore_sync_screen.h"
#include "core/database/app_database.h"
#include "core/database/database_key_store.h"
#include "core/database/encrypted_file.h"
#include "core/database/open_database_connection.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/sync_queue_writer.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_service.h"
#include "core/providers/app_context.h"
#include "core/providers/app_restart.h"
#include "core/security/password_hasher.h"
#include "core/startup/root_host.h"
#include "core/startup/startup_failure.h"
#include "core/startup/startup_failure_app.h"
#include "features/backup/data/backup_service.h"
#include "features/backup/data/restore_identity.h"
#include "features/backup/presentation/database_recovery_page.h"
#include "features/onboarding/data/setup_service.h"
#include "modules/modules.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

namespace {

// The build setting that selects the encrypting engine (cmake/Sqlite3mc.cmake).
constexpr char cipherBuildSetting[] = "OSTREL_USE_SYSTEM_SQLITE3MC (SQLite3 Multiple Ciphers)";

} // namespace

AppStartup::AppStartup(RootHost& host, FolderResolver resolve)
    : m_host(host), m_resolve(std::move(resolve))
{
}

void AppStartup::enterStep(int number, const QString& name)
{
    m_step = QStringLiteral("Étape de démarrage %1 : %2").arg(number).arg(name);
}

void AppStartup::run()
{
    std::optional<AppDirectories> directories;
    try {
        enterStep(2, QStringLiteral("dossiers de l'application"));
        directories = m_resolve();
        boot(*directories);
    } catch (...) {
        const std::optional<QString> logs = directories ? std::optional<QString>(directories->logs()) : std::nullopt;
        auto* screen = new StartupFailureApp(StartupFailure::record(std::current_exception(), m_step, logs));
        // The failure is final: closing its screen ends the program with exit code 1.
        QObject::connect(screen, &StartupFailureApp::closeRequested, [] { QCoreApplication::exit(1); });
        m_host.showRoot(screen);
    }
}

void AppStartup::boot(const AppDirectories& directories)
{
    enterStep(4, QStringLiteral("contrôle du chiffrement"));
    if (!cipherAvailable())
        throw std::logic_error(QStringLiteral("SQLite sans chiffrement : %1").arg(QLatin1String(cipherBuildSetting)).toStdString());

    enterStep(5, QStringLiteral("clé de la base"));
    const std::optional<QString> key = DatabaseKeyStore(directories).loadOrCreate();
    if (!key) {
        // The screen outlives this object: its continuation runs the rest with a start-up of its own.
        RootHost* host = &m_host;
        FolderResolver resolve = m_resolve;
        m_host.showRoot(new DatabaseRecoveryApp(directories, [host, resolve, directories](const QString& accepted) {
            AppStartup(*host, resolve).start(directories, accepted);
        }));
        return;
    }
    start(directories, *key);
}

void AppStartup::start(const AppDirectories& directories, const QString& key)
{
    const QString keyText = DatabaseKeyStore(directories).keyTextFor(key);
    enterStep(8, QStringLiteral("restauration en attente"));
    BackupService::applyPendingRestore(directories, keyText);

    enterStep(9, QStringLiteral("chiffrement d'une base en clair"));
    encryptIfPlain(directories.databaseFile(), keyText);

    // The copy before an upgrade runs when the connection opens (step 14), through it, so that
    // the file is opened and keyed once; a failure there still names its own step.
    enterStep(11, QStringLiteral("connexion à la base"));
    auto database = std::make_unique<AppDatabase>(
        openDatabaseConnection(directories, key, [this, directories](DatabaseConnection& connection) {
            enterStep(10, QStringLiteral("copie avant mise à niveau"));
            BackupService::backupBeforeMigration(directories, connection);
            enterStep(14, QStringLiteral("ouverture de la base et données de référence"));
        }));

    enterStep(13, QStringLiteral("catalogue des modules"));
    ModuleRegistry registry = buildModuleRegistry();

    enterStep(14, QStringLiteral("ouverture de la base et données de référence"));
    ReferenceDataSeeder(*database, registry).run();
    // A restore applied above gets this computer's identity back; the backups list follows the
    // folder's copies. What the folder holds never stops the start: the list is settled again at
    // the next one.
    try {
        BackupService::settleAtStart(*database, directories);
    } catch (const FileSystemError&) {
    }

    enterStep(15, QStringLiteral("langue de l'interface"));
    I18n::setCurrent(LanguageService(*database).load());

    enterStep(16, QStringLiteral("état de l'installation"));
    const bool configured = SetupService(*database, registry, PasswordHasher(), SystemClock{}, SyncQueueWriter(*database))
                                .isConfigured();

    enterStep(17, QStringLiteral("conteneur de l'application"));
    auto context = composeApplication(std::move(database), directories, key, std::move(registry), configured);
    // Starting again (a restore that waits) runs this whole sequence over the same folders.
    RootHost* host = &m_host;
    FolderResolver resolve = m_resolve;
    context->provide<AppRestart>([host, resolve](AppContext&) {
        return std::make_unique<AppRestart>([host, resolve] {
            QTimer::singleShot(0, host, [host, resolve] {
                // The screens go before the container they use, the container (and so the
                // database's connection) before the start that may replace its file.
                host->showRoot(new QWidget);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                host->keepContext(nullptr);
                AppStartup(*host, resolve).run();
            });
        });
    });
    AppContext& shared = *context;
    m_host.keepContext(std::move(context));

    enterStep(18, QStringLiteral("vue principale"));
    if (RestoreIdentity::firstSyncDue(shared.database())) {
        // After a restore the account's numbers come back before the till can number anything.
        RootHost* host = &m_host;
        auto* screen = new RestoreSyncScreen(shared, [host, &shared] { host->showRoot(new OstrelApp(shared)); });
        m_host.showRoot(screen);
        screen->start();
        return;
    }
    m_host.showRoot(new OstrelApp(shared));
}
