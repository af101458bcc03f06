// A second start of the runner while the first copy runs and answers: from the launch of the
// process to its end with code 0 (it asks the first copy to raise its window and defers), against
// a bare Qt program that builds its application object and ends. Both are started 20 times,
// alternately, in one run, under the offscreen platform with a private runtime folder; the
// counters give p50 and p99 of each in milliseconds and their ratios (goal: at most 1.5).

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

constexpr int starts = 20;

QProcessEnvironment environmentOf(const QTemporaryDir& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.path());
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.remove(QStringLiteral("XDG_DATA_HOME"));
    return environment;
}

double millisecondsToEnd(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer elapsed;
    elapsed.start();
    process.start(program, {});
    if (!process.waitForFinished(30'000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error("a start did not end with code 0: " + program.toStdString());
    return double(elapsed.nsecsElapsed()) / 1e6;
}

// Nearest rank.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(share * double(values.size())));
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

void runnerSecondStart(benchmark::State& state)
{
    QTemporaryDir folder;
    const QProcessEnvironment environment = environmentOf(folder);
    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(QStringLiteral(OSTREL_RUNNER), {});
    const QString socket = folder.filePath(QStringLiteral("OStrel-6B0F1C1E-instance"));
    for (int i = 0; i < 300 && !QFileInfo::exists(socket); ++i)
        QThread::msleep(50);
    if (!QFileInfo::exists(socket))
        throw std::runtime_error("the first copy does not listen");

    std::vector<double> second;
    std::vector<double> bare;
    for (auto _ : state) {
        for (int i = 0; i < starts; ++i) {
            second.push_back(millisecondsToEnd(QStringLiteral(OSTREL_RUNNER), environment));
            bare.push_back(millisecondsToEnd(QStringLiteral(OSTREL_BARE_QT_START), environment));
        }
    }
    first.terminate();
    first.waitForFinished(10'000);

    state.counters["second_p50_ms"] = percentile(second, 0.50);
    state.counters["second_p99_ms"] = percentile(second, 0.99);
    state.counters["bare_p50_ms"] = percentile(bare, 0.50);
    state.counters["bare_p99_ms"] = percentile(bare, 0.99);
    state.counters["ratio_p50"] = percentile(second, 0.50) / percentile(bare, 0.50);
    state.counters["ratio_p99"] = percentile(second, 0.99) / percentile(bare, 0.99);
}

} // namespace

BENCHMARK(runnerSecondStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
