// The synchronisation controller against the stand-in account server: its timers, the conditions
// of an automatic run, the message of a run with the online storage's suffix, failures silent and
// manual, and reload.

#include "features/backup/backup_fixture.h"
#include "features/backup/cloud_fixture.h"

#include "support/wait.h"

#include "features/sync/application/sync_controller.h"

#include "core/attachments/attachment_service.h"
#include "core/security/audit_logger.h"

#include <QElapsedTimer>

#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The PNG signature followed by 64 equal bytes: enough to be recognised by its header, though not
// a picture that can be drawn. A different fill gives each attachment different content.
QByteArray pngBytes(char fill)
{
    // The length is given explicitly so that exactly the eight signature bytes are copied.
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(QByteArray(64, fill));
    return bytes;
}

} // namespace

// Builds controllers on the fixture's sync service, online storage and account server. Each test
// creates its own controller, then starts runs by hand or lets short intervals start them.
class SyncControllerTest : public CloudFixture
{
protected:
    // With an hour for both intervals no timer fires during a test, so the runs that happen are
    // those the test asks for.
    std::unique_ptr<SyncController> controller(SyncController::Intervals intervals = { 1h, 1h })
    {
        // The sign-in state is passed as a function that reads m_signedIn when called, so a test
        // can change it after the controller exists.
        return std::make_unique<SyncController>(
            SyncController::Sources { .sync = service(), .cloud = cloud(), .signedIn = [this] { return m_signedIn; } },
            intervals);
    }

    // Runs `controller` by hand and waits for its outcome.
    static std::pair<std::optional<SyncResult>, QString> runOnce(SyncController& controller, bool silent = false)
    {
        bool ended = false;
        std::pair<std::optional<SyncResult>, QString> outcome;
        controller.syncNow(silent, [&](const std::optional<SyncResult>& result, const QString& failure) {
            outcome = { result, failure };
            ended = true;
        });
        // The flag is waited for and not the outcome, because a silent failure reports an empty
        // text and the pair starts out empty too.
        EXPECT_TRUE(waitUntil([&] { return ended; }, 60s));
        return outcome;
    }

    // Stores the file on this computer alone. It reaches the server during the next run, whose
    // message then counts it.
    void attach(const QString& name, char fill)
    {
        AttachmentService(*m_database, SystemClock {}, AuditLogger(*m_database))
            .add(sessionA(), pngBytes(fill), QStringLiteral("commande-1"), QStringLiteral("work_order"), name,
                 QStringLiteral("sales.view"));
    }

    bool m_signedIn = true;
};

TEST_F(SyncControllerTest, TheFirstAutomaticRunFollowsTheOneShotAndTheNextThePeriod)
{
    m_adminId = setUpComputer();
    connectComputer();
    // The first run is due after 300 ms and the later ones every 1500 ms, far enough apart to tell
    // which timer started a run.
    auto held = controller({ 300ms, 1500ms });
    std::vector<qint64> starts;
    QElapsedTimer clock;
    QObject::connect(held.get(), &SyncController::stateChanged, [&] {
        // Other changes of state are skipped. The list of starts is right as long as a run
        // announces the running state once.
        if (held->state()->running)
            starts.push_back(clock.elapsed());
    });
    // Started before build() sets the timers, so a measured time is never shorter than the real
    // delay and the lower bounds below hold.
    clock.start();
    held->build();
    ASSERT_TRUE(held->state());
    EXPECT_FALSE(held->state()->running);
    // Also waits for the second run to end, so that its result is in the state and no request is
    // left under way.
    ASSERT_TRUE(waitUntil([&] { return starts.size() >= 2 && !held->state()->running; }, 20s));
    EXPECT_GE(starts.at(0), 300);
    // A first start before 1500 ms can only come from the one-shot timer, not from the period.
    EXPECT_LT(starts.at(0), 1500);
    EXPECT_GE(starts.at(1), 1500);
    EXPECT_TRUE(held->state()->lastResult);
}

TEST_F(SyncControllerTest, AnAutomaticRunStartsOnlyWhenEveryConditionHolds)
{
    m_adminId = setUpComputer();
    connectComputer();
    // Each case sets up one reason not to start, and undo puts the computer back as it was so the
    // next case meets its own reason alone.
    struct Case {
        const char* name;
        std::function<void(SyncController&)> arrange;
        std::function<void()> undo;
    };
    // Declared outside the table because one lambda starts the thread and another joins it. A
    // thread still joinable when destroyed would end the program.
    std::thread engineRun;
    const std::vector<Case> cases = {
        { "no state yet", [](SyncController&) {}, [] {} },
        { "a controller run under way",
          [](SyncController& c) {
              c.build();
              c.syncNow(true);
          },
          [] {} },
        { "the engine running",
          [&](SyncController& c) {
              c.build();
              // The delay holds the engine's run open long enough for runAuto to find it busy. It
              // must be planned before the thread sends its request.
              m_server->planAnswer(QStringLiteral("pull"), { .delayMs = 1500 });
              engineRun = std::thread([this] { service().syncNow(); });
              // Starting the thread does not mean the engine is running yet. Without this wait
              // runAuto could come first and start a run of its own.
              ASSERT_TRUE(waitUntil([&] { return service().isRunning(); }, 10s));
          },
          [&] { engineRun.join(); } },
        { "no token",
          [this](SyncController& c) {
              // The token is emptied before build(), which reads the settings into the state.
              AppSettings(*m_database).write(SyncSettingKeys::token, QString());
              c.build();
          },
          [this] { connectComputer(); } },
        { "nobody signed in",
          [this](SyncController& c) {
              m_signedIn = false;
              c.build();
          },
          [this] { m_signedIn = true; } },
    };
    for (const Case& c : cases) {
        auto held = controller();
        c.arrange(*held);
        // A run started would set the state running at once, before any request.
        int changes = 0;
        QObject::connect(held.get(), &SyncController::stateChanged, [&changes] { ++changes; });
        // Copied after the case is arranged, since the starting point differs: no state at all in
        // the first case, a running one in the second.
        const std::optional<SyncState> before = held->state();
        held->runAuto();
        EXPECT_EQ(held->state(), before) << c.name;
        EXPECT_EQ(changes, 0) << c.name;
        c.undo();
        // Lets a run begun by the case finish before the controller is destroyed at the end of
        // this pass. Undo comes first, as it joins the engine's thread.
        EXPECT_TRUE(waitUntil([&] { return !held->state() || !held->state()->running; }, 30s)) << c.name;
    }
}

TEST_F(SyncControllerTest, TheMessageAddsWhatTheOnlineStorageDid)
{
    m_adminId = setUpComputer();
    connectComputer();
    // Sends what the set-up wrote, so the runs below have no rows to exchange and their messages
    // begin with 0 sent and 0 received.
    service().syncNow();
    auto held = controller();
    held->build();

    attach(QStringLiteral("un.png"), 'a');
    attach(QStringLiteral("deux.png"), 'b');
    runOnce(*held);
    // Attachments are counted apart from the rows, hence 0 sent next to 2 files sent. The backup
    // is named because this run made one, and the next message leaves it out.
    EXPECT_EQ(held->state()->message,
              QStringLiteral("0 envoyée · 0 reçue · 2 pièce(s) jointe(s) envoyée(s), 0 reçue(s) · sauvegarde en ligne effectuée"));

    attach(QStringLiteral("refusee.png"), 'c');
    // The refusal concerns one file: the run still succeeds, and its message carries the file's
    // name followed by the server's own words.
    m_server->planAnswer(QStringLiteral("file_upload"),
                         { .status = 422, .body = QStringLiteral("{\"message\":\"Fichier refusé.\"}") });
    runOnce(*held);
    EXPECT_EQ(held->state()->message, QStringLiteral("0 envoyée · 0 reçue · pièces jointes : refusee.png : Fichier refusé."));

    // Here the online storage fails as a whole. The exchange of rows keeps its counts, and the
    // reason takes the place of the details about files.
    m_server->planAnswer(QStringLiteral("files"), { .status = 500 });
    runOnce(*held);
    EXPECT_EQ(held->state()->message,
              QStringLiteral("0 envoyée · 0 reçue · stockage en ligne : Le serveur OStrel a rencontré une erreur (500). "
                             "Réessayez plus tard."));
}

TEST_F(SyncControllerTest, ASilentFailureOnlySetsTheMessageAManualOneIsReported)
{
    m_adminId = setUpComputer();
    // The computer is set up but not connected to an account, so each run is refused before
    // anything is exchanged.
    auto held = controller();
    held->build();
    const QString refusal = QStringLiteral("Ce poste n'est pas connecté à un compte OStrel.");

    const auto manual = runOnce(*held, false);
    EXPECT_EQ(manual.first, std::nullopt);
    EXPECT_EQ(manual.second, refusal);
    EXPECT_EQ(held->state()->message, refusal);
    EXPECT_FALSE(held->state()->running);

    const auto silent = runOnce(*held, true);
    // The caller of a silent run is told nothing, while the state keeps the reason for the screen
    // to show.
    EXPECT_EQ(silent.second, QString());
    EXPECT_EQ(held->state()->message, refusal);
    EXPECT_EQ(held->state()->lastResult, std::nullopt);
}

TEST_F(SyncControllerTest, ReloadReadsTheSettingsAgainAndKeepsTheRest)
{
    m_adminId = setUpComputer();
    auto held = controller();
    // Called without build() first: reload creates the state when there is none.
    held->reload();
    EXPECT_FALSE(held->state()->config.connected());

    held->connect(accountEmail, accountPassword, m_server->origin());
    EXPECT_TRUE(held->state()->config.connected());
    runOnce(*held);
    // A copy, because the state changes at the disconnection. The assertion under it makes sure
    // there is a result to keep, so the later comparison is not between two empty values.
    const SyncState afterRun = *held->state();
    ASSERT_TRUE(afterRun.lastResult);

    held->disconnect();
    EXPECT_FALSE(held->state()->config.connected());
    // Disconnecting renews the configuration but leaves the trace of the last run, both its result
    // and its message.
    EXPECT_EQ(held->state()->lastResult, afterRun.lastResult);
    EXPECT_EQ(held->state()->message, afterRun.message);
    EXPECT_FALSE(held->state()->running);
}

TEST(SyncStateTest, CopyWithKeepsWhatIsNotGivenAndClearMessageWins)
{
    const SyncState state { .pending = 3, .running = false, .message = QStringLiteral("1 envoyée · 0 reçue") };
    EXPECT_EQ(state.copyWith({}), state);
    // Each call starts from the same constant state and returns a new one, so the pending count of
    // 3 is still there after running changes.
    EXPECT_EQ(state.copyWith({ .running = true }).pending, 3);
    EXPECT_EQ(state.copyWith({ .running = true }).message, state.message);
    // An absent message means keep the old one, so clearing needs its own flag, and the flag wins
    // even when a new text is given.
    EXPECT_EQ(state.copyWith({ .message = QStringLiteral("autre"), .clearMessage = true }).message, std::nullopt);

    struct Case {
        int sent;
        int received;
        QStringList errors;
        bool backup;
        std::optional<QString> failure;
        const char* suffix;
    };
    // With nothing to tell the suffix is empty. One non-zero count is enough to write both. Of
    // several errors the first alone is quoted: b.png does not appear. A failure of the storage
    // gives its reason.
    const std::vector<Case> cases = {
        { 0, 0, {}, false, std::nullopt, "" },
        { 1, 0, {}, false, std::nullopt, " · 1 pièce(s) jointe(s) envoyée(s), 0 reçue(s)" },
        { 0, 2, { QStringLiteral("a.png : x"), QStringLiteral("b.png : y") }, true, std::nullopt,
          " · 0 pièce(s) jointe(s) envoyée(s), 2 reçue(s) · pièces jointes : a.png : x · sauvegarde en ligne effectuée" },
        { 0, 0, {}, false, QStringLiteral("hors ligne"), " · stockage en ligne : hors ligne" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncController::storageSuffix(c.sent, c.received, c.errors, c.backup, c.failure), QString::fromUtf8(c.suffix));
}

TEST_F(SyncControllerTest, ThreeAutomaticFailuresInARowSaySoOnceInANotice)
{
    m_adminId = setUpComputer();
    connectComputer();
    auto held = controller();
    held->build();
    QStringList notices;
    QObject::connect(held.get(), &SyncController::repeatedFailure, [&](const QString& notice) { notices.append(notice); });
    const QString failure = QStringLiteral("Le serveur OStrel a rencontré une erreur (500). Réessayez plus tard.");

    // Four planned errors cover the four runs of the loop, and the run after it gets a normal
    // answer.
    m_server->planAnswer(QStringLiteral("pull"), { .status = 500, .times = 4 });
    for (int run = 0; run < 4; ++run) {
        runOnce(*held, true);
        // Every failed run leaves its French reason, for the screen and the shell.
        EXPECT_EQ(held->state()->config.lastError, failure);
        // The notices after each run number 0, 0, 1, 1: the third failure in a row raises one and
        // the fourth does not repeat it.
        EXPECT_EQ(notices.size(), run >= 2 ? 1 : 0) << "after run " << run + 1;
    }
    EXPECT_EQ(notices.front(), QStringLiteral("La synchronisation automatique a échoué 3 fois de suite : ") + failure);

    // A run that goes through starts the count again.
    EXPECT_TRUE(runOnce(*held, true).first);
    EXPECT_EQ(held->automaticFailures(), 0);
    EXPECT_FALSE(held->state()->config.lastError);
    // Three more failures raise a second notice, which shows that the count began again at zero.
    // Continuing from 4 it would have gone past three without stopping there.
    m_server->planAnswer(QStringLiteral("pull"), { .status = 500, .times = 3 });
    for (int run = 0; run < 3; ++run)
        runOnce(*held, true);
    EXPECT_EQ(notices.size(), 2);
}
