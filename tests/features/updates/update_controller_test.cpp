// The update state as the controller drives it against the stand-in: manual and automatic
// checks, their failures, the refusal of a second check or installation, and the installation.

#include "update_test.h"

#include "support/wait.h"

#include "features/updates/application/update_controller.h"

#include <QFile>

namespace {

// Runs a real UpdateController against the fixture's account server and UpdateService, and
// compares the state it publishes around checks and installations. check() and install() return
// while the work is still in flight, so the tests read the flags straight after the call, then
// turn the event loop until the controller is idle. publish() sets what the server announces and
// serves, planAnswer() makes its answers slow or failing, and requestsTo() shows how often it was
// asked. An installation that goes through leaves an exit code in m_endings, while the started
// script leaves its arguments in a file.
class UpdateControllerTest : public UpdateTest
{
protected:
    // A controller whose automatic checks wait `firstCheck` (and a day after that).
    std::unique_ptr<UpdateController> controllerFor(const QString& address,
                                                    std::chrono::milliseconds firstCheck = std::chrono::hours(1))
    {
        // The default delay of one hour keeps automatic checks away from tests that make their
        // own. The address is captured by value, since the controller asks for it long after this
        // call has returned.
        return std::make_unique<UpdateController>(*m_service, [address] { return address; },
                                                  UpdateCheckTiming { .firstCheck = firstCheck });
    }

    // Also true before any work has begun, so waiting on it proves something only once check() or
    // install() has raised its flag, which both do before returning.
    static bool idle(const UpdateController& controller)
    {
        return !controller.state().checking && !controller.state().downloading;
    }
};

} // namespace

TEST_F(UpdateControllerTest, AManualCheckFindsTheNewerReleaseOrSaysTheProgramIsUpToDate)
{
    auto controller = controllerFor(m_server->origin());
    EXPECT_EQ(controller->state(), UpdateState {});

    const Published published = publish(QStringLiteral("1.0.1"), "installer");
    controller->check();
    EXPECT_TRUE(controller->state().checking);
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    EXPECT_EQ(controller->state().release, published.release);
    EXPECT_EQ(controller->state().message, std::nullopt);
    EXPECT_TRUE(controller->state().checkedAt.has_value());

    // The server now announces the installed version: 1.0.0 against 1.0.0 compares as 0, so the
    // 1.0.1 found before has to leave the state.
    announce({ .version = QStringLiteral("1.0.0"), .url = published.release.url, .sha256 = published.release.sha256 });
    controller->check();
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    EXPECT_EQ(controller->state().release, std::nullopt);
    EXPECT_EQ(controller->state().message, QStringLiteral("OStrel 1.0.0 est à jour."));
}

TEST_F(UpdateControllerTest, AComputerWhoseServerIsHttpIsUpToDateWithoutAnyRequest)
{
    LoopbackAccountServer plain;
    // 9.0.0 would count as newer if it were read. The up-to-date message and the empty request
    // list together show that the address was ruled out before anything was sent.
    plain.setLatest({ { "version", "9.0.0" }, { "url", "https://telechargement.example/x.exe" }, { "sha256", "" } });
    auto controller = controllerFor(plain.origin());
    controller->check();
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    EXPECT_EQ(controller->state().message, QStringLiteral("OStrel 1.0.0 est à jour."));
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(UpdateControllerTest, AManualFailureIsShownAndALaterSilentOneClearsItKeepingTheRelease)
{
    auto controller = controllerFor(m_server->origin());
    const Published published = publish(QStringLiteral("1.0.1"), "installer");
    controller->check();
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));

    // Two failures are planned, one for the manual check and one for the silent check after it.
    m_server->planAnswer(QStringLiteral("latest"), { .status = 500, .times = 2 });
    controller->check(false);
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    EXPECT_EQ(controller->state().message,
              QStringLiteral("Vérification impossible : Le serveur OStrel a rencontré une erreur (500). Réessayez plus tard."));
    EXPECT_EQ(controller->state().release, published.release);

    // The silent check fails as well, yet it removes the message left by the manual one instead of
    // keeping or repeating it.
    controller->check(true);
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    EXPECT_EQ(controller->state().message, std::nullopt);
    EXPECT_EQ(controller->state().release, published.release);
}

TEST_F(UpdateControllerTest, TheFirstAutomaticCheckRunsSilentlyAndATimerDuringACheckDoesNothing)
{
    // The server answers slowly: the first automatic check fires while the manual one waits.
    m_server->planAnswer(QStringLiteral("latest"), { .delayMs = 800 });
    const Published published = publish(QStringLiteral("1.0.1"), "installer");
    // The timer fires after about 100 ms, well inside the 800 ms the manual check waits for its
    // answer. The single request counted below shows that the timer sent none of its own.
    auto controller = controllerFor(m_server->origin(), std::chrono::milliseconds(100));
    controller->check(false);
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    EXPECT_EQ(requestsTo(QStringLiteral("/api/v1/app/latest")).size(), 1u);
    EXPECT_EQ(controller->state().release, published.release);

    // Alone, the automatic check finds the release too, and a failure of it says nothing.
    m_server->planAnswer(QStringLiteral("latest"), { .status = 500 });
    auto automatic = controllerFor(m_server->origin(), std::chrono::milliseconds(10));
    // A new controller is idle until its timer fires, so idle() alone would pass at once; the
    // second request proves that the automatic check took place.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/api/v1/app/latest")).size() == 2u && idle(*automatic); }));
    // Equality with the default state also means that checkedAt stays empty after a failed silent
    // check.
    EXPECT_EQ(automatic->state(), UpdateState {});
}

TEST_F(UpdateControllerTest, AnInstallationStartsTheVerifiedInstallerAndASecondPressDoesNothing)
{
    const QByteArray script = installerScript();
    // The padding brings the file above 120,000 bytes, which is more than four chunks of 30,000,
    // so that progress passes through values between 0 and 1.
    const Published published = publish(QStringLiteral("1.0.1"), script + QByteArray(120'000, '#'),
                                        { .chunkBytes = 30'000, .delayMs = 150 });
    auto controller = controllerFor(m_server->origin());
    controller->check();
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));

    std::vector<std::optional<double>> shown;
    QObject::connect(controller.get(), &UpdateController::stateChanged, controller.get(),
                     [&] { shown.push_back(controller->state().progress); });
    controller->install();
    EXPECT_TRUE(controller->state().downloading);
    EXPECT_EQ(controller->state().progress, 0.0);
    // Both calls fall during the download and must be ignored. The counts below confirm it: one
    // download, and one announcement request, that of the first check.
    controller->install();
    controller->check();
    EXPECT_FALSE(controller->state().checking);

    ASSERT_TRUE(waitUntil([&] { return !m_endings->empty(); }));
    EXPECT_EQ(*m_endings, std::vector<int> { 0 });
    EXPECT_EQ(controller->state().message, QStringLiteral("Installation de OStrel 1.0.1…"));
    EXPECT_EQ(controller->state().progress, 1.0);
    EXPECT_EQ(requestsTo(QStringLiteral("/downloads/")).size(), 1u);
    EXPECT_EQ(requestsTo(QStringLiteral("/api/v1/app/latest")).size(), 1u);
    // Shares in between, rising.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const std::optional<double>& p) { return p && *p > 0 && *p < 1; }));
    // An empty optional orders below any number, so this also rules out a progress that falls back
    // to empty once it has a value.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // The script runs in its own process and may write its file after the ending was recorded,
    // hence a wait and not a plain check.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(argumentsFile()); }));
}

TEST_F(UpdateControllerTest, AFailedInstallationKeepsTheReleaseWithItsMessage)
{
    // The 404 concerns the file alone: the announcement is still answered, so the check finds the
    // release and the failure comes from install().
    const Published published = publish(QStringLiteral("1.0.1"), "installer", { .status = 404 });
    auto controller = controllerFor(m_server->origin());
    controller->check();
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    controller->install();
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    // Comparing the whole state also checks that progress is empty again and both flags are down.
    // checkedAt is taken from the state itself because its time cannot be known in advance.
    EXPECT_EQ(controller->state(), (UpdateState { .release = published.release,
                                                  .message = QStringLiteral("Le serveur a répondu 404."),
                                                  .checkedAt = controller->state().checkedAt }));
    EXPECT_TRUE(m_endings->empty());
}

TEST_F(UpdateControllerTest, AnInstallerAlteredBetweenTheCheckAndTheStartIsNotStarted)
{
    const Published published = publish(QStringLiteral("1.0.1"), installerScript());
    auto controller = controllerFor(m_server->origin());
    controller->check();
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));

    // Swapped as soon as the verification ends, before the start (the state then says so).
    QObject::connect(controller.get(), &UpdateController::stateChanged, controller.get(), [&] {
        // Sender and receiver live in the same thread, so this slot runs inside the signal: the
        // file is altered before the controller goes on to start it.
        if (controller->state().progress == 1.0) {
            QFile swapped(m_service->installerFile(published.release));
            if (swapped.open(QIODevice::Append))
                swapped.write("echo swapped\n");
        }
    });
    controller->install();
    ASSERT_TRUE(waitUntil([&] { return idle(*controller); }));
    EXPECT_EQ(controller->state().message,
              QStringLiteral("Le fichier téléchargé est altéré (empreinte différente). Réessayez plus tard."));
    EXPECT_EQ(controller->state().release, published.release);
    EXPECT_TRUE(m_endings->empty());
    // The script writes this file when it runs, so its absence shows that nothing was started.
    EXPECT_FALSE(QFile::exists(argumentsFile()));
}
