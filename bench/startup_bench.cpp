// Start-up of a computer that is already set up, to the login screen: in process (a new root
// host over the same folders each run) and as a whole program (the probe started as a new
// process each run), the latter against a program that only shows a bare Qt window (the floor).
// The computer is installed now (its database takes the raw key) or, for the "PassphraseKey"
// runs, as before raw keys (a key file without a form record: the key is a passphrase the
// engine derives the page key from at every opening).

#include "app/app.h"
#include "app/app_startup.h"
#include "core/database/database_key_store.h"
#include "core/providers/app_context.h"
#include "core/router/app_router.h"
#include "core/startup/root_host.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"

#include <QApplication>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

// A support folder set up once: its home and configuration folders stand in for the user's, so
// the key protection secret is made there.
class InstalledFolder
{
public:
    explicit InstalledFolder(KeyForm form)
    {
        use();
        if (form == KeyForm::passphrase)
            DatabaseKeyStore(AppDirectories::resolve()).write(DatabaseKeyStore::generate(), KeyForm::passphrase);
        RootHost host;
        AppStartup(host).run();
        if (!host.context())
            throw std::runtime_error("the first start did not reach the application");
        SetupRequest request;
        request.name = QStringLiteral("Boutique Awa");
        request.country = QStringLiteral("Cameroun");
        request.adminFullName = QStringLiteral("Awa Diallo");
        request.adminPassword = QStringLiteral("secret123");
        request.paymentMethods = {QStringLiteral("cash")};
        host.context()->service<SetupService>().setup(request);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The folders of a user of this temporary home, for this process and the probes it starts.
    void use() const
    {
        qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("config"))));
        qunsetenv("XDG_DATA_HOME");
        qputenv("LOCALAPPDATA", QFile::encodeName(m_folder.filePath(QStringLiteral("fallback"))));
    }

private:
    QTemporaryDir m_folder;
};

// The installation of `form`, made on first use, its folders the current user's.
void installed(KeyForm form = KeyForm::raw)
{
    static InstalledFolder raw(KeyForm::raw);
    if (form == KeyForm::raw) {
        raw.use();
        return;
    }
    static InstalledFolder passphrase(KeyForm::passphrase);
    passphrase.use();
}

void startToLogin(benchmark::State& state, KeyForm form)
{
    installed(form);
    for (auto _ : state) {
        auto host = std::make_unique<RootHost>();
        AppStartup(*host).run();
        host->show();
        QApplication::processEvents();
        auto* app = qobject_cast<OstrelApp*>(host->root());
        if (!app || app->router().location() != QStringLiteral("/login")) {
            state.SkipWithError("start-up did not reach the login screen");
            break;
        }
        state.PauseTiming();
        host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
void BM_StartupToLogin(benchmark::State& state)
{
    startToLogin(state, KeyForm::raw);
}
BENCHMARK(BM_StartupToLogin)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_StartupToLoginPassphraseKey(benchmark::State& state)
{
    startToLogin(state, KeyForm::passphrase);
}
BENCHMARK(BM_StartupToLoginPassphraseKey)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_BareWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto window = std::make_unique<QWidget>();
        window->resize(1366, 800);
        window->show();
        QApplication::processEvents();
        state.PauseTiming();
        window.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareWindow)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

void runProgram(benchmark::State& state, const QString& program, const QString& mode, KeyForm form = KeyForm::raw)
{
    installed(form);
    for (auto _ : state) {
        if (QProcess::execute(program, {mode}) != 0) {
            state.SkipWithError("the probe did not reach its screen");
            break;
        }
    }
}

void BM_ProgramToLogin(benchmark::State& state)
{
    runProgram(state, QStringLiteral(OSTREL_STARTUP_PROBE), QStringLiteral("app"));
}
BENCHMARK(BM_ProgramToLogin)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_ProgramToLoginPassphraseKey(benchmark::State& state)
{
    runProgram(state, QStringLiteral(OSTREL_STARTUP_PROBE), QStringLiteral("app"), KeyForm::passphrase);
}
BENCHMARK(BM_ProgramToLoginPassphraseKey)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)
    ->ReportAggregatesOnly(true)->UseRealTime();

// The probe's bare window: the application library is loaded (linked) but not used.
void BM_ProgramWithBareWindow(benchmark::State& state)
{
    runProgram(state, QStringLiteral(OSTREL_STARTUP_PROBE), QStringLiteral("bare"));
}
BENCHMARK(BM_ProgramWithBareWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)
    ->ReportAggregatesOnly(true)->UseRealTime();

// The floor: a Qt program that shows the same bare window and links nothing of the application.
void BM_QtProgramWithBareWindow(benchmark::State& state)
{
    runProgram(state, QStringLiteral(OSTREL_BARE_QT_START), QStringLiteral("window"));
}
BENCHMARK(BM_QtProgramWithBareWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)
    ->ReportAggregatesOnly(true)->UseRealTime();

} // namespace
