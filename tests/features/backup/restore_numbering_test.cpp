// Restores between two computers of one business linked through the stand-in account server, each
// its own folder, key and encrypted database, restarted as start-up does it (the marker applied
// before the database opens, the computer's identity put back once it is open, the first
// synchronisation before anything is sold): no invoice number is ever drawn twice, and both
// computers keep synchronising.

#include "support/fixtures/onboarding_test.h"
#include "support/loopback/loopback_account_server.h"
#include "support/temp_folder_test.h"

#include "features/auth/data/auth_service.h"
#include "features/backup/data/backup_service.h"
#include "features/backup/data/restore_identity.h"
#include "features/cash/data/cash_service.h"
#include "features/catalog/data/catalog_service.h"
#include "features/onboarding/data/setup_service.h"
#include "features/sales/data/sales_service.h"

#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/database/database_key_store.h"
#include "core/database/document_numbering.h"
#include "core/database/open_database_connection.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/sync_queue_writer.h"
#include "core/security/password_hasher.h"
#include "core/synchronization/sync_config.h"
#include "core/synchronization/sync_service.h"
#include "modules/modules.h"

#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>

#include <memory>

namespace {

const QString email = QStringLiteral("awa@boutique-awa.cm");
const QString password = QStringLiteral("Compte-en-ligne-42");

struct WizardAnswers : OnboardingTest {
    using OnboardingTest::wizardRequest;
};

// One computer: its folder, key, database, engine and backups, restarted on demand.
class Computer
{
public:
    Computer(const QString& folder, const QString& key, const ModuleRegistry& registry)
        : m_directories(folder)
        , m_key(key)
        , m_registry(registry)
    {
        m_directories.ensureCreated();
        DatabaseKeyStore(m_directories).write(m_key);
        open();
    }

    AppDatabase& database() { return *m_database; }
    SyncService& sync() { return *m_sync; }
    BackupService& backups() { return *m_backups; }
    const AppDirectories& directories() const { return m_directories; }

    void setUpAndLink(const QString& origin)
    {
        SetupService(*m_database, m_registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(*m_database))
            .setup(WizardAnswers::wizardRequest());
        m_sync->connect(email, password, origin);
        cleanRun();
    }

    void join(const QString& name, const QString& origin) { m_sync->joinAccount(name, email, password, origin); }

    AppSession session()
    {
        AppSession session =
            AuthService(*m_database, m_registry, PasswordHasher(4)).login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
        return session;
    }

    void cleanRun()
    {
        const SyncResult result = m_sync->syncNow();
        EXPECT_EQ(result.errors, QStringList());
        EXPECT_EQ(m_sync->pendingCount(), 0);
    }

    // One cash sale of the first product; its invoice number.
    QString sell()
    {
        const AppSession seller = session();
        if (!CashService(*m_database).openSession(seller))
            CashService(*m_database).open(seller, 0);
        const QString product = m_database->connection().selectValue(QStringLiteral("SELECT id FROM products ORDER BY name LIMIT 1")).toString();
        const QString cash =
            m_database->connection().selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE code = 'cash'")).toString();
        return SalesService(*m_database)
            .checkout(seller, { .lines = { { .productId = product, .name = QStringLiteral("Savon"), .quantity = 1000,
                                             .unitPrice = 500, .isStockable = false, .unitCost = 300 } },
                                .payments = { { .paymentMethodId = cash, .amount = 500, .affectsCash = true } } })
            .sale.invoiceNumber;
    }

    QString shortCode()
    {
        return m_database->connection().selectValue(QStringLiteral("SELECT short_code FROM devices WHERE is_current = 1")).toString();
    }
    QString deviceId()
    {
        return m_database->connection().selectValue(QStringLiteral("SELECT id FROM devices WHERE is_current = 1")).toString();
    }
    QStringList invoiceNumbers()
    {
        QStringList numbers;
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT invoice_number FROM sales ORDER BY invoice_number")))
            numbers.append(row.at(0).toString());
        return numbers;
    }

    // Closes the database and starts again as start-up does, then runs the first synchronisation
    // that start-up asks for before the till, or works offline as the cashier may choose.
    void restart(bool offline = false)
    {
        m_backups.reset();
        m_sync.reset();
        m_database.reset();
        BackupService::applyPendingRestore(m_directories, DatabaseKeyStore(m_directories).keyTextFor(m_key));
        open();
        if (RestoreIdentity::firstSyncDue(*m_database)) {
            if (!offline)
                cleanRun();
            RestoreIdentity::endFirstSync(*m_database, !offline);
        }
    }

private:
    void open()
    {
        m_database = std::make_unique<AppDatabase>(openDatabaseConnection(m_directories, m_key));
        ReferenceDataSeeder(*m_database, m_registry).run();
        BackupService::settleAtStart(*m_database, m_directories);
        m_sync = std::make_unique<SyncService>(*m_database);
        m_backups = std::make_unique<BackupService>(*m_database, m_directories, m_key);
    }

    AppDirectories m_directories;
    QString m_key;
    const ModuleRegistry& m_registry;
    std::unique_ptr<AppDatabase> m_database;
    std::unique_ptr<SyncService> m_sync;
    std::unique_ptr<BackupService> m_backups;
};

// The invoice numbers the account holds, every version of every sale row.
QStringList accountNumbers(LoopbackAccountServer& server, const QString& forEmail)
{
    QStringList numbers;
    for (const auto& change : server.log(forEmail))
        if (change.at("entity_type") == "sale")
            numbers.append(QString::fromStdString(change.at("payload").at("invoiceNumber").get<std::string>()));
    numbers.removeDuplicates();
    numbers.sort();
    return numbers;
}

void expectDistinct(const QStringList& numbers)
{
    EXPECT_EQ(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size()) << numbers.join(u' ').toStdString();
}

} // namespace

class RestoreNumberingTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_server.addAccount(email, password, QStringLiteral("Boutique Awa SARL"));
        m_a = std::make_unique<Computer>(pathOf(QStringLiteral("poste-a")), QString::fromLatin1(keyOfA), m_registry);
        m_a->setUpAndLink(m_server.origin());
        ProductDraft soap;
        soap.name = QStringLiteral("Savon");
        soap.salePrice = 500;
        soap.purchasePrice = 300;
        CatalogService(m_a->database()).createProduct(m_a->session(), soap);
        m_a->cleanRun();
    }

    Computer& joinB()
    {
        m_b = std::make_unique<Computer>(pathOf(QStringLiteral("poste-b")), QString::fromLatin1(keyOfB), m_registry);
        m_b->join(QStringLiteral("Caisse 2"), m_server.origin());
        return *m_b;
    }

    // B restores the copy of A at `copy`, imported with A's recovery key.
    void restoreOnB(const QString& copy, bool takesOver, bool offline = false)
    {
        const AppSession session = m_b->session();
        const Backup imported = m_b->backups().importFile(session, copy, DatabaseKeyStore::formatRecovery(QString::fromLatin1(keyOfA)));
        const QString nameOfA =
            m_a->database().connection().selectValue(QStringLiteral("SELECT device_name FROM devices WHERE is_current = 1")).toString();
        EXPECT_EQ(m_b->backups().otherComputerOf(imported), std::optional<QString>(QStringLiteral("Poste P01")))
            << "the restore question names A as every screen does, not " << nameOfA.toStdString();
        m_b->backups().scheduleRestore(session, imported, takesOver);
        m_b->restart(offline);
    }

    static constexpr char keyOfA[] = "aaaaaaaa0123456789abcdef0123456789abcdef0123456789abcdef01234567";
    static constexpr char keyOfB[] = "bbbbbbbb0123456789abcdef0123456789abcdef0123456789abcdef01234567";

    const ModuleRegistry m_registry = buildModuleRegistry();
    LoopbackAccountServer m_server;
    std::unique_ptr<Computer> m_a;
    std::unique_ptr<Computer> m_b;
};

TEST_F(RestoreNumberingTest, AComputerRestoringItsOwnCopyNeverReissuesANumber)
{
    Computer& a = *m_a;
    EXPECT_EQ(a.sell(), QStringLiteral("FAC-%1-P01-000001").arg(QDate::currentDate().year()));
    a.cleanRun();
    const AppSession admin = a.session();
    const Backup copy = a.backups().create(&admin);
    for (int i = 0; i < 3; ++i)
        a.sell();
    a.cleanRun();

    a.backups().scheduleRestore(a.session(), copy);
    a.restart();

    EXPECT_EQ(a.shortCode(), QStringLiteral("P01"));
    const QString next = a.sell();
    EXPECT_EQ(next, QStringLiteral("FAC-%1-P01-000005").arg(QDate::currentDate().year()));
    a.cleanRun();
    expectDistinct(a.invoiceNumbers());
    EXPECT_EQ(a.invoiceNumbers().size(), 5);
    EXPECT_EQ(accountNumbers(m_server, email), a.invoiceNumbers());
    // Both copies stay listed though the restored table knew only the older one's predecessors.
    QStringList kinds;
    for (const Backup& row : a.database().backups().select())
        kinds.append(row.backupType);
    kinds.sort();
    EXPECT_EQ(kinds, QStringList({ QStringLiteral("manual"), QStringLiteral("pre_restore") }));
}

TEST_F(RestoreNumberingTest, WithoutTheCounterTheDocumentsTellTheNextNumber)
{
    // A counter set back by hand (as an older copy would): the number held by a sale is skipped.
    Computer& a = *m_a;
    a.sell();
    a.sell();
    a.database().customStatement(QStringLiteral("UPDATE document_sequences SET last_number = 0"));
    EXPECT_EQ(a.sell(), QStringLiteral("FAC-%1-P01-000003").arg(QDate::currentDate().year()));
    expectDistinct(a.invoiceNumbers());
}

TEST_F(RestoreNumberingTest, AnotherComputersCopyKeepsThisComputerItself)
{
    Computer& a = *m_a;
    a.sell();
    a.cleanRun();
    const AppSession admin = a.session();
    const Backup copyOfA = a.backups().create(&admin);

    Computer& b = joinB();
    const QString deviceB = b.deviceId();
    EXPECT_EQ(b.shortCode(), QStringLiteral("P02"));
    b.sell();
    b.cleanRun();
    const std::optional<QString> tokenB = AppSettings(b.database()).read(SyncSettingKeys::token);

    restoreOnB(copyOfA.filePath, /*takesOver=*/false);

    EXPECT_EQ(b.deviceId(), deviceB);
    EXPECT_EQ(b.shortCode(), QStringLiteral("P02"));
    EXPECT_EQ(AppSettings(b.database()).read(SyncSettingKeys::token), tokenB);
    EXPECT_EQ(b.database().customSelect(QStringLiteral("SELECT COUNT(*) FROM devices WHERE is_current = 1")).front().at(0).toInt(), 1);
    const int year = QDate::currentDate().year();
    EXPECT_EQ(b.sell(), QStringLiteral("FAC-%1-P02-000002").arg(year));
    EXPECT_EQ(a.sell(), QStringLiteral("FAC-%1-P01-000002").arg(year));
    b.cleanRun();
    a.cleanRun();
    b.cleanRun();

    EXPECT_EQ(a.invoiceNumbers(), b.invoiceNumbers()) << "both stay in step";
    EXPECT_EQ(a.invoiceNumbers().size(), 4);
    expectDistinct(a.invoiceNumbers());
    EXPECT_EQ(accountNumbers(m_server, email), a.invoiceNumbers());
}

TEST_F(RestoreNumberingTest, AComputerThatReplacesAnotherContinuesItsNumbering)
{
    Computer& a = *m_a;
    a.sell();
    a.cleanRun();
    const AppSession admin = a.session();
    const Backup copyOfA = a.backups().create(&admin);
    a.sell();
    a.sell();
    a.cleanRun();
    const QString deviceA = a.deviceId();

    Computer& b = joinB();
    b.cleanRun();
    restoreOnB(copyOfA.filePath, /*takesOver=*/true);

    EXPECT_EQ(b.deviceId(), deviceA);
    EXPECT_EQ(b.shortCode(), QStringLiteral("P01"));
    EXPECT_EQ(b.sell(), QStringLiteral("FAC-%1-P01-000004").arg(QDate::currentDate().year()));
    b.cleanRun();
    expectDistinct(b.invoiceNumbers());
    EXPECT_EQ(accountNumbers(m_server, email), b.invoiceNumbers());
}

TEST_F(RestoreNumberingTest, AComputerThatReplacesAnotherNumbersNothingBeforeItsFirstSynchronisation)
{
    // A issues 000001, is copied, then issues 000002 and 000003, which only the account keeps.
    Computer& a = *m_a;
    a.sell();
    a.cleanRun();
    const AppSession admin = a.session();
    const Backup copyOfA = a.backups().create(&admin);
    a.sell();
    a.sell();
    a.cleanRun();

    Computer& b = joinB();
    b.cleanRun();
    restoreOnB(copyOfA.filePath, /*takesOver=*/true, /*offline=*/true);
    ASSERT_EQ(b.shortCode(), QStringLiteral("P01"));

    // Offline: every numbered document is refused with its reason, and nothing is written.
    const QStringList before = b.invoiceNumbers();
    try {
        b.sell();
        ADD_FAILURE() << "a sale was numbered before the first synchronisation";
    } catch (const NumberingHeld& refusal) {
        EXPECT_TRUE(refusal.message().contains(QStringLiteral("première synchronisation"))) << refusal.message().toStdString();
    }
    EXPECT_EQ(b.invoiceNumbers(), before);
    EXPECT_EQ(b.database().connection().selectValue(QStringLiteral("SELECT COUNT(*) FROM sales")).toInt(), before.size());

    // A start that works offline again keeps the hold; the first completed run lifts it, with the
    // counters past what A issued.
    b.restart(/*offline=*/true);
    EXPECT_THROW(b.sell(), NumberingHeld);
    b.cleanRun();
    EXPECT_EQ(b.sell(), QStringLiteral("FAC-%1-P01-000004").arg(QDate::currentDate().year()));
    b.cleanRun();
    expectDistinct(b.invoiceNumbers());
    EXPECT_EQ(accountNumbers(m_server, email), b.invoiceNumbers());
}

TEST_F(RestoreNumberingTest, AComputerThatReplacesAnotherSellsOfflineInASeriesNoComputerIssues)
{
    // A issues 000001, is copied, then issues 000002 and 000003, which only the account keeps.
    Computer& a = *m_a;
    a.sell();
    a.cleanRun();
    const AppSession admin = a.session();
    const Backup copyOfA = a.backups().create(&admin);
    a.sell();
    a.sell();
    a.cleanRun();

    Computer& b = joinB();
    b.cleanRun();
    restoreOnB(copyOfA.filePath, /*takesOver=*/true, /*offline=*/true);
    ASSERT_EQ(b.shortCode(), QStringLiteral("P01"));
    const int year = QDate::currentDate().year();

    // An account that answers but refuses the run: the hold stays, nothing is numbered.
    m_server.planAnswer(QStringLiteral("pull"), { .status = 503, .body = QStringLiteral("{}") });
    EXPECT_THROW(b.sync().syncNow(), BusinessException);
    EXPECT_THROW(b.sell(), NumberingHeld);

    // No account at all (a closed port): the sales go on in a series of the hold's own.
    const QString origin = AppSettings(b.database()).read(SyncSettingKeys::serverUrl).value_or(QString());
    QTcpServer closing;
    ASSERT_TRUE(closing.listen(QHostAddress::LocalHost));
    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(closing.serverPort());
    closing.close();
    AppSettings(b.database()).write(SyncSettingKeys::serverUrl, closed);
    EXPECT_THROW(b.sync().syncNow(), BusinessException);
    const QString first = b.sell();
    const QString second = b.sell();
    const QRegularExpression ownSeries(QStringLiteral("^FAC-%1-P01-HL[0-9A-F]{6}-00000([12])$").arg(year));
    EXPECT_TRUE(ownSeries.match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(second, first.chopped(1) + QLatin1Char('2'));
    // No computer of the business issues numbers of that series: its code is no computer's code.
    const QString series = first.chopped(7).mid(QStringLiteral("FAC-%1-").arg(year).size());
    for (Computer* computer : { &a, &b })
        for (const SqlRow& row : computer->database().customSelect(QStringLiteral("SELECT short_code FROM devices")))
            EXPECT_NE(row.at(0).toString(), series);
    for (const QString& number : a.invoiceNumbers())
        EXPECT_FALSE(number.startsWith(first.chopped(6))) << number.toStdString();

    // The account back: the first completed run ends the series, the counters past what A issued.
    AppSettings(b.database()).write(SyncSettingKeys::serverUrl, origin);
    b.cleanRun();
    EXPECT_EQ(b.sell(), QStringLiteral("FAC-%1-P01-000004").arg(year));
    b.cleanRun();
    a.cleanRun();
    expectDistinct(b.invoiceNumbers());
    EXPECT_EQ(a.invoiceNumbers(), b.invoiceNumbers());
    EXPECT_TRUE(a.invoiceNumbers().contains(first));
}

TEST_F(RestoreNumberingTest, AComputerKeepingItsOwnIdentityIsNeverHeld)
{
    Computer& a = *m_a;
    a.sell();
    a.cleanRun();
    const AppSession admin = a.session();
    const Backup copyOfA = a.backups().create(&admin);

    Computer& b = joinB();
    b.cleanRun();
    restoreOnB(copyOfA.filePath, /*takesOver=*/false, /*offline=*/true);
    EXPECT_EQ(b.sell(), QStringLiteral("FAC-%1-P02-000001").arg(QDate::currentDate().year()));
}
