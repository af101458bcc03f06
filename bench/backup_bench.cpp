// Copies of the shared generated database with 200,000 sales over a year (about 1.2 GB):
//   BackupService.create against a raw "VACUUM INTO" of the same file (raw connection, same key),
//   in the same run (goal: at most 1.4 times);
//   BackupService.verify, in bytes per second (goal: at least 400 MB/s);
//   BackupService.importFile of a copy with its recovery key (goal: at most 3 times the raw copy);
//   CloudService.backupNow to the stand-in account server on loopback: the growth of the
//   process's resident memory while it runs (goal: under 64 MiB);
//   the longest wait of a statement of the interface thread while a copy runs on a worker.
// Copies are removed outside the timed parts; each copy is a new file in a private folder.

#include "bench/support/bench_database.h"
#include "support/loopback/loopback_account_server.h"

#include "features/backup/data/backup_service.h"
#include "features/backup/data/cloud_service.h"

#include "core/database/app_database.h"
#include "core/database/database_key_store.h"
#include "core/synchronization/http_sync_api.h"
#include "core/synchronization/sync_service.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>

namespace {

const BenchDatabaseParameters generated { .sales = 200'000 };

// The shared copy of the generated database and its backup service, for every benchmark here.
struct BackupBench {
    BenchDatabase bench { generated };
    QTemporaryDir folder;
    AppDirectories directories { folder.path() };
    BackupService service { bench.database(), directories, benchDatabaseKey() };

    BackupBench() { directories.ensureCreated(); }

    void forget(const Backup& row)
    {
        QFile::remove(row.filePath);
        bench.database().customStatement(QStringLiteral("DELETE FROM backups WHERE id = ?"), { row.id });
    }
};

BackupBench& shared()
{
    static BackupBench bench;
    return bench;
}

qint64 residentKib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6));
    return 0;
}

void backupCreate(benchmark::State& state)
{
    BackupBench& bench = shared();
    qint64 bytes = 0;
    for (auto _ : state) {
        const Backup row = bench.service.create(nullptr);
        state.PauseTiming();
        bytes += row.fileSize;
        bench.forget(row);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(backupCreate)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void rawVacuumInto(benchmark::State& state)
{
    BackupBench& bench = shared();
    sqlite3* raw = openRawConnection(bench.bench.path());
    const QString target = QDir(bench.directories.backups()).filePath(QStringLiteral("brute.sqlite"));
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw, "VACUUM INTO ?", -1, &statement, nullptr);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray path = QFile::encodeName(target);
        sqlite3_bind_text(statement, 1, path.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(statement) != SQLITE_DONE)
            state.SkipWithError(sqlite3_errmsg(raw));
        sqlite3_reset(statement);
        state.PauseTiming();
        bytes += QFileInfo(target).size();
        QFile::remove(target);
        state.ResumeTiming();
    }
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(rawVacuumInto)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void backupVerify(benchmark::State& state)
{
    BackupBench& bench = shared();
    const Backup row = bench.service.create(nullptr);
    for (auto _ : state)
        if (!bench.service.verify(row))
            state.SkipWithError("the copy does not verify");
    state.SetBytesProcessed(state.iterations() * row.fileSize);
    bench.forget(row);
}
BENCHMARK(backupVerify)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void backupImport(benchmark::State& state)
{
    BackupBench& bench = shared();
    const Backup source = bench.service.create(nullptr);
    const QString recovery = DatabaseKeyStore::formatRecovery(benchDatabaseKey());
    for (auto _ : state) {
        const Backup row = bench.service.importFile(bench.bench.session(), source.filePath, recovery);
        state.PauseTiming();
        bench.forget(row);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * source.fileSize);
    bench.forget(source);
}
BENCHMARK(backupImport)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The interface thread runs one short statement after another while a copy runs on a worker:
// the longest of their waits, in milliseconds.
void interfaceWaitDuringCreate(benchmark::State& state)
{
    BackupBench& bench = shared();
    for (auto _ : state) {
        std::atomic<bool> done = false;
        QFuture<Backup> copy = QtConcurrent::run([&bench, &done] {
            Backup row = bench.service.create(nullptr);
            done = true;
            return row;
        });
        qint64 longestMs = 0;
        while (!done) {
            QElapsedTimer waited;
            waited.start();
            bench.bench.database().customSelect(QStringLiteral("SELECT COUNT(*) FROM establishments"));
            longestMs = std::max(longestMs, waited.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        state.counters["longest_wait_ms"] = double(longestMs);
        state.PauseTiming();
        bench.forget(copy.result());
        state.ResumeTiming();
    }
}
BENCHMARK(interfaceWaitDuringCreate)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The growth of resident memory while one online backup of the whole file goes to the stand-in.
void backupNowMemory(benchmark::State& state)
{
    BackupBench& bench = shared();
    LoopbackAccountServer server;
    const QString email = QStringLiteral("bench@ostrel.test");
    server.addAccount(email, QStringLiteral("Mot-de-passe-42"), QStringLiteral("Bench SARL"));
    server.setQuota(email, qint64(64) << 30);
    SyncService sync(bench.bench.database());
    sync.connect(email, QStringLiteral("Mot-de-passe-42"), server.origin());
    CloudService cloud(bench.bench.database(), sync, bench.service, httpSyncApiFactory());
    for (auto _ : state) {
        const qint64 before = residentKib();
        std::atomic<bool> done = false;
        std::atomic<qint64> peak = before;
        std::thread sampler([&] {
            while (!done) {
                peak = std::max(peak.load(), residentKib());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        cloud.backupNow(&bench.bench.session());
        done = true;
        sampler.join();
        state.counters["resident_growth_mib"] = double(peak - before) / 1024.0;
        state.PauseTiming();
        for (const Backup& row : bench.bench.database().backups().select(QStringLiteral("backup_type = 'cloud'")))
            bench.forget(row);
        state.ResumeTiming();
    }
}
BENCHMARK(backupNowMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
