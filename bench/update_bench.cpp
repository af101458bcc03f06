// Cost of the verified download of a 64 MiB installer from the stand-in account server over
// HTTPS on loopback (UpdateService::download: the transfer straight to the file, then its
// SHA-256 read back from the file and compared), against a plain libcurl download of the same
// file to disk with the same TLS checks and no verification. Both run in this one program
// against the same server, side by side; the goal is at most 1.25 times the plain download.
//
// The counter "memory_growth_MiB" is the peak resident size during the iterations above the
// resident size before them (the kernel's high-water mark, reset first through
// /proc/self/clear_refs): the goal is less than 16 MiB, the installer never sitting in memory.

#include "support/loopback/loopback_account_server.h"
#include "support/loopback/test_certificate.h"

#include "core/utils/curl_handles.h"
#include "features/updates/data/update_service.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr qint64 installerBytes = qint64(64) << 20;

struct Published {
    QTemporaryDir folder;
    TestCertificate certificate;
    std::unique_ptr<LoopbackAccountServer> server;
    AppRelease release;
    QString downloads;  // the temporary folder of the downloads
};

Published& published()
{
    static Published* shared = [] {
        auto* made = new Published;
        const QString folder = made->folder.path();
        made->certificate = writeSelfSignedCertificate(folder);
        made->server = std::make_unique<LoopbackAccountServer>(
            AccountServerTls { made->certificate.certificateFile, made->certificate.keyFile });

        const QString file = folder + QStringLiteral("/served.exe");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the installer");
        QCryptographicHash digest(QCryptographicHash::Sha256);
        std::mt19937_64 random(20261219);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < installerBytes; written += block.size()) {
            for (qsizetype i = 0; i + 8 <= block.size(); i += 8) {
                const quint64 value = random();
                std::memcpy(block.data() + i, &value, 8);
            }
            out.write(block);
            digest.addData(block);
        }
        out.close();
        made->server->serveInstaller(QStringLiteral("big.exe"), { .file = file, .chunkBytes = 1 << 20 });
        made->release = { .version = QStringLiteral("1.0.1"),
                          .url = made->server->installerUrl(QStringLiteral("big.exe")),
                          .sha256 = QString::fromLatin1(digest.result().toHex()) };
        made->downloads = folder + QStringLiteral("/tmp");
        QDir().mkpath(made->downloads);
        return made;
    }();
    return *shared;
}

qint64 statusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::string(field).size()));
    return 0;
}

void resetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

size_t writeToFile(char* data, size_t size, size_t count, void* user)
{
    return std::fwrite(data, size, count, static_cast<FILE*>(user)) * size;
}

void plainDownload(const Published& shared, const QString& path)
{
    FILE* out = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!out)
        throw std::runtime_error("cannot open the plain download's file");
    CurlHandle handle = startCurlTransfer();
    const QByteArray url = shared.release.url.toUtf8();
    const QByteArray caFile = QFile::encodeName(shared.certificate.certificateFile);
    setCurlOption(handle.get(), CURLOPT_URL, url.constData());
    setCurlOption(handle.get(), CURLOPT_PROXY, "");
    verifyServerCertificate(handle.get(), caFile.constData());
    setCurlOption(handle.get(), CURLOPT_WRITEFUNCTION, &writeToFile);
    setCurlOption(handle.get(), CURLOPT_WRITEDATA, out);
    const CURLcode result = curl_easy_perform(handle.get());
    std::fclose(out);
    if (result != CURLE_OK)
        throw std::runtime_error(curl_easy_strerror(result));
}

void verifiedInstallerDownload(benchmark::State& state)
{
    Published& shared = published();
    const UpdateService service({ .caCertificatesFile = shared.certificate.certificateFile,
                                  .temporaryFolder = shared.downloads });
    resetPeakMemory();
    const qint64 before = statusKiB("VmRSS:");
    for (auto _ : state) {
        const VerifiedInstaller installer = service.download(shared.release, [](std::optional<double>) {});
        benchmark::DoNotOptimize(installer);
    }
    state.counters["memory_growth_MiB"] = double(statusKiB("VmHWM:") - before) / 1024.0;
    state.SetBytesProcessed(state.iterations() * installerBytes);
}

void plainCurlDownload(benchmark::State& state)
{
    Published& shared = published();
    const QString path = shared.downloads + QStringLiteral("/plain.exe");
    resetPeakMemory();
    const qint64 before = statusKiB("VmRSS:");
    for (auto _ : state)
        plainDownload(shared, path);
    state.counters["memory_growth_MiB"] = double(statusKiB("VmHWM:") - before) / 1024.0;
    state.SetBytesProcessed(state.iterations() * installerBytes);
}

} // namespace

BENCHMARK(plainCurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(verifiedInstallerDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
