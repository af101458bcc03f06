// Runs, links and joins against the stand-in account server: what each refuses (the exact
// message, nothing changed and, before any request, nothing sent), what a link stores, and how
// a revoked computer or an interrupted join recovers.

#include "sync_engine_test.h"

#include "core/constants/app_info.h"
#include "core/platform/host_platform.h"

#include "support/loopback/test_certificate.h"

#include <QFile>

#include <gtest/gtest.h>

#include <future>

namespace {

const QString clearAddress = QStringLiteral("http://compte.example");
const QString clearRefusal =
    QStringLiteral("Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://.");

// The total covers the server's whole life. Callers compare it before and after an action to see
// whether a registration was sent.
int registrations(LoopbackAccountServer& server)
{
    int count = 0;
    for (const AccountServerRequest& request : server.requests())
        count += request.path.endsWith(QLatin1String("devices/register")) ? 1 : 0;
    return count;
}

} // namespace

using SyncRunTest = SyncEngineTest;

// Each case runs one action on a new database and compares the message, the stored rows and the
// server's registrations. A refusal must come before anything is written or sent.
TEST_F(SyncRunTest, RefusalsChangeNothing)
{
    struct Case {
        const char* name;
        bool setUp;  // on a computer set up by the wizard, else on a fresh one
        // The origin is passed in when the case runs, because the table is built without knowing
        // the server's address.
        std::function<void(SyncService&, const QString& origin)> action;
        QString message;
    };
    const std::vector<Case> cases = {
        { "run without a link", true, [](SyncService& s, const QString&) { s.syncNow(); },
          QStringLiteral("Ce poste n'est pas connecté à un compte OStrel.") },
        { "connect without a computer row", false,
          [](SyncService& s, const QString& origin) { s.connect(accountEmail, accountPassword, origin); },
          QStringLiteral("Poste local introuvable : terminez la configuration de OStrel.") },
        { "connect without an e-mail", true, [](SyncService& s, const QString& origin) { s.connect(QStringLiteral("  "), accountPassword, origin); },
          QStringLiteral("Saisissez l'e-mail et le mot de passe de votre compte OStrel.") },
        { "connect in clear to another computer", true,
          [](SyncService& s, const QString&) { s.connect(accountEmail, accountPassword, clearAddress); }, clearRefusal },
        { "connect to a blank address", true, [](SyncService& s, const QString&) { s.connect(accountEmail, accountPassword, QStringLiteral(" ")); },
          QStringLiteral("Indiquez l'adresse du serveur OStrel.") },
        { "join a configured computer", true,
          [](SyncService& s, const QString& origin) { s.joinAccount(QStringLiteral("Caisse 2"), accountEmail, accountPassword, origin); },
          QStringLiteral("OStrel est déjà configuré sur ce poste.") },
        { "join without a name", false,
          [](SyncService& s, const QString& origin) { s.joinAccount(QStringLiteral("  "), accountEmail, accountPassword, origin); },
          QStringLiteral("Donnez un nom à ce poste (ex. Caisse 2).") },
        { "join without an e-mail", false,
          [](SyncService& s, const QString& origin) { s.joinAccount(QStringLiteral("Caisse 2"), QString(), accountPassword, origin); },
          QStringLiteral("Saisissez l'e-mail et le mot de passe de votre compte OStrel.") },
        { "join in clear to another computer", false,
          [](SyncService& s, const QString&) { s.joinAccount(QStringLiteral("Caisse 2"), accountEmail, accountPassword, clearAddress); },
          clearRefusal },
    };
    for (const Case& c : cases) {
        // A fresh computer for each case.
        m_service.reset();
        // The service goes first since it works on this database, and the database must be closed
        // before its files are deleted.
        m_database.reset();
        // SQLite in WAL mode keeps recent writes in the -wal file and its index in -shm. Both go
        // with the main file, so that nothing of the previous case reaches the new database.
        // Removing a file that does not exist does nothing.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(databasePath() + QLatin1String(suffix));
        m_database = openDatabase();
        // Even the case without a setup gets the reference data; what it lacks is the computer's
        // own row.
        ReferenceDataSeeder(*m_database, m_registry).run();
        if (c.setUp)
            setUpComputer();
        // The server is shared by all the cases, so its count is taken again for each one.
        const int registered = registrations(*m_server);
        // Taken after the setup, so that any difference can only come from the action.
        const DatabaseSnapshot before = snapshot();
        EXPECT_EQ(businessRefusalOf([&] { c.action(service(), m_server->origin()); }), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name << ": settings and queue as they were";
        EXPECT_EQ(registrations(*m_server), registered) << c.name << ": refused before any request";
    }
}

// Unlike the refusals above, this one comes from the server after a request. The whole snapshot
// must still match, so neither the address nor the error is kept.
TEST_F(SyncRunTest, AWrongPasswordShowsTheServerSentenceAndStoresNothing)
{
    setUpComputer();
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { service().connect(accountEmail, QStringLiteral("faux"), m_server->origin()); }),
              QStringLiteral("E-mail ou mot de passe incorrect."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(SyncRunTest, ARunGoesOnAWorkerAndASecondOneMeanwhileIsRefused)
{
    setUpComputer();
    connectComputer();
    // Two signals keep the threads in step: pushing tells the test that the worker has reached its
    // push, checked lets the worker go on.
    std::promise<void> pushing;
    std::promise<void> checked;
    std::shared_future<void> released = checked.get_future().share();
    bool first = true;
    // On the worker, while its first batch is on its way.
    m_beforePush = [&] {
        // The hook can be called for more than one batch, but a promise accepts one value only and
        // throws on the second. Only the first call signals and waits.
        if (!std::exchange(first, false)) {
            return;
        }
        pushing.set_value();
        released.wait();
    };
    SyncService& engine = service();
    // The async policy forces a real thread. A deferred task would not start until get(), and the
    // wait on the next line would never end.
    std::future<SyncResult> run = std::async(std::launch::async, [&engine] { return engine.syncNow(); });
    pushing.get_future().wait();
    // These are EXPECT checks on purpose: leaving the test here would skip the release below, and
    // the destructor of the future would wait for ever on the held worker.
    EXPECT_TRUE(engine.isRunning());
    // The second call has to be refused at once. If it waited for the first to finish, both would
    // hang, since the worker is released only afterwards.
    EXPECT_EQ(businessRefusalOf([&] { engine.syncNow(); }), QStringLiteral("Une synchronisation est déjà en cours."));
    checked.set_value();
    EXPECT_GT(run.get().sent, 0);
    EXPECT_FALSE(engine.isRunning());
    EXPECT_EQ(engine.pendingCount(), 0);
}

TEST_F(SyncRunTest, ConnectingStoresTheLinkAndNeverThePassword)
{
    setUpComputer();
    // Spaces around the e-mail and the address and the slashes at the end are removed before
    // storing: the origin followed by two slashes is kept as the origin alone.
    service().connect(QStringLiteral("  ") + accountEmail + QStringLiteral(" "), accountPassword,
                      QStringLiteral(" ") + m_server->origin() + QStringLiteral("//"));

    const SyncConfig config = service().config();
    EXPECT_EQ(config.serverUrl, m_server->origin());
    EXPECT_TRUE(config.connected());
    EXPECT_EQ(config.email, accountEmail);
    EXPECT_EQ(config.company, accountCompany);
    EXPECT_FALSE(config.lastError);

    // The registration is the last request, so linking does not start a synchronisation by itself.
    const AccountServerRequest registration = m_server->requests().back();
    const auto body = nlohmann::json::parse(registration.body.toStdString());
    EXPECT_EQ(body.at("email"), accountEmail.toStdString());
    EXPECT_EQ(body.at("platform"), hostPlatformName().toStdString());
    EXPECT_EQ(body.at("app_version"), AppInfo::version().toStdString());
    EXPECT_EQ(body.at("short_code"), "P01");
    // A link carries the computer's own short code and no join key; a join does the opposite. The
    // request has no authorization header because the token is not known yet.
    EXPECT_FALSE(body.contains("join"));
    EXPECT_FALSE(registration.headers.contains("authorization"));

    // The password is nowhere in the database: not in the settings, the queue or the audit trail.
    for (const auto& [table, rows] : snapshot())
        for (const QVariantList& row : rows)
            for (const QVariant& value : row)
                EXPECT_FALSE(value.toString().contains(accountPassword)) << table.toStdString();
}

TEST_F(SyncRunTest, TheAccountShortCodeReplacesTheComputerOwn)
{
    setUpComputer();
    // Another computer registered first, so the account numbers this one second.
    HttpSyncApi(m_server->origin())
        .post(QStringLiteral("devices/register"),
              { { "email", accountEmail.toStdString() }, { "password", accountPassword.toStdString() },
                { "device_id", "autre-poste" }, { "device_name", "Caisse 1" }, { "platform", "linux" },
                { "app_version", "1.0.0" } });
    connectComputer();
    // This computer called itself P01, but the other one registered first. The account gives it
    // P02, and linking writes that code into the row of the current computer.
    EXPECT_EQ(m_database->devices().selectOne(QStringLiteral("is_current = 1"))->shortCode, QStringLiteral("P02"));
}

TEST_F(SyncRunTest, DisconnectingRemovesOnlyTheTokenEvenOffline)
{
    setUpComputer();
    connectComputer();
    service().syncNow();
    const SyncConfig linked = service().config();
    // Copied before unlinking, because the stored one is gone by the time the request is checked.
    const QString token = *linked.token;

    service().disconnect();
    const AccountServerRequest unregister = m_server->requests().back();
    EXPECT_TRUE(unregister.path.endsWith(QLatin1String("devices/unregister")));
    // The server is told with the token itself, so the request must be made before the token is
    // erased.
    EXPECT_EQ(unregister.headers.at("authorization"), "Bearer " + token.toStdString());
    SyncConfig unlinked = service().config();
    EXPECT_FALSE(unlinked.connected());
    EXPECT_FALSE(unlinked.token);
    // With the token put back, the two configurations can be compared whole, so a change in
    // another setting would show as well.
    unlinked.token = linked.token;
    EXPECT_EQ(unlinked, linked) << "address, account, cursor and last run stay";

    // Reconnected, then unlinked while the server cannot be reached.
    connectComputer();
    // With the server gone the request cannot succeed, yet disconnect must not throw and must
    // still remove the token.
    m_server.reset();
    service().disconnect();
    EXPECT_FALSE(service().config().connected());
}

TEST_F(SyncRunTest, ARevokedComputerLosesItsToken)
{
    setUpComputer();
    connectComputer();
    m_server->revokeDevice(m_database->devices().selectOne(QStringLiteral("is_current = 1"))->id);
    EXPECT_EQ(businessRefusalOf([&] { service().syncNow(); }), QStringLiteral("Ce poste a été retiré du compte."));
    // The server's refusal removes the token, while its sentence stays as the last error to
    // explain why the link is gone.
    EXPECT_FALSE(service().config().connected());
    EXPECT_EQ(setting(SyncSettingKeys::lastError), QStringLiteral("Ce poste a été retiré du compte."));
    // The message differs from the first one: without a token the run is refused on the computer
    // itself.
    EXPECT_EQ(businessRefusalOf([&] { service().syncNow(); }), QStringLiteral("Ce poste n'est pas connecté à un compte OStrel."));
}

TEST_F(SyncRunTest, AJoinRetriedAfterNoEstablishmentKeepsItsDeviceId)
{
    const QString refusal = QStringLiteral("Les données de l'entreprise n'ont pas pu être reçues. Réessayez.");
    // No computer has sent a company to this account, so the registration succeeds but no
    // establishment arrives, and both attempts end with the same refusal.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(businessRefusalOf([&] {
                      service().joinAccount(QStringLiteral("Caisse 2"), accountEmail, accountPassword, m_server->origin());
                  }),
                  refusal);

    std::vector<std::string> deviceIds;
    for (const AccountServerRequest& request : m_server->requests()) {
        if (!request.path.endsWith(QLatin1String("devices/register")))
            continue;
        const auto body = nlohmann::json::parse(request.body.toStdString());
        EXPECT_EQ(body.at("join"), true);
        // A joining computer proposes no short code of its own.
        EXPECT_FALSE(body.contains("short_code"));
        deviceIds.push_back(body.at("device_id").get<std::string>());
    }
    ASSERT_EQ(deviceIds.size(), 2u);
    // The id of the first attempt is stored and used again. A new one for each try would register
    // the same computer several times in the account.
    EXPECT_EQ(deviceIds[0], deviceIds[1]);
    EXPECT_EQ(setting(SyncSettingKeys::joinDeviceId), QString::fromStdString(deviceIds[0]));
    // A failed join leaves no current computer, only the id kept for the next try.
    EXPECT_FALSE(m_database->devices().selectOne(QStringLiteral("is_current = 1")));
}

TEST_F(SyncRunTest, OverHttpsTheAccountServerIsTrustedOnlyThroughItsAuthority)
{
    setUpComputer();
    const TestCertificate certificate = writeSelfSignedCertificate(m_folder.path());
    LoopbackAccountServer secure(AccountServerTls { certificate.certificateFile, certificate.keyFile });
    secure.addAccount(accountEmail, accountPassword, accountCompany);

    // With the system's store alone, the self-signed server is refused and nothing is stored.
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { service().connect(accountEmail, accountPassword, secure.origin()); }),
              QStringLiteral("Connexion sécurisée impossible avec le serveur (certificat)."));
    // A certificate failure happens while connecting, and the address is not stored either.
    EXPECT_EQ(snapshot(), before);

    // A second service on the same database, differing only in the authority file it accepts. A
    // self-signed certificate is its own authority, so the server's certificate file serves for
    // both.
    SyncService trusting(*m_database, httpSyncApiFactory({ .caCertificatesFile = certificate.certificateFile }));
    trusting.connect(accountEmail, accountPassword, secure.origin());
    EXPECT_GT(trusting.syncNow().sent, 0);
    EXPECT_EQ(trusting.pendingCount(), 0);
}
