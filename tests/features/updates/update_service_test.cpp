// The release check against the stand-in account server over HTTPS, the verified download of the
// installer with its refusals, and the start of the installer.

#include "update_test.h"

#include "support/wait.h"

#include "features/updates/domain/update_exception.h"

#include "core/synchronization/sync_api_exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

using UpdateServiceTest = UpdateTest;

// The message of the UpdateException that `action` throws ("" when none).
template <typename Action>
QString refusalOf(Action action)
{
    try {
        action();
    } catch (const UpdateException& refusal) {
        // Only this type is caught. Another exception leaves the helper and fails the test, so a
        // wrong kind of error cannot pass for a refusal. A run without an exception gives an empty
        // text, so matching a real message also proves that something was thrown.
        return refusal.message();
    }
    return {};
}

// lstat looks at the entry itself, so a link is not followed to its target. The mask drops the
// file type and keeps the permission bits: st_mode 0100700 of a regular file gives 0700. A path
// that cannot be examined gives -1, which equals no mode.
int modeOf(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// A missing or unreadable file reads as empty, so a test can poll a file that another process has
// yet to create.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The rows lie around 1.0.0. A missing third number counts as zero, so 1.0 is not newer, and
// neither a build suffix (+7) nor a fourth number (.9) makes a version newer. A newer version
// without an address is not offered, nor is an address without a version.
TEST_F(UpdateServiceTest, TheCheckOffersOnlyANewerReleaseWithAnAddress)
{
    const struct {
        const char* version;
        const char* url;
        bool offered;
    } cases[] = {
        { "1.0.1", "https://telechargement.example/OStrel-Setup.exe", true },
        { "1.0.0", "https://telechargement.example/OStrel-Setup.exe", false },
        { "1.0", "https://telechargement.example/OStrel-Setup.exe", false },
        { "1.0.0+7", "https://telechargement.example/OStrel-Setup.exe", false },
        { "1.0.0.9", "https://telechargement.example/OStrel-Setup.exe", false },
        { "0.9.5", "https://telechargement.example/OStrel-Setup.exe", false },
        { "1.0.1", "", false },
        { "", "https://telechargement.example/OStrel-Setup.exe", false },
    };
    for (const auto& c : cases) {
        const AppRelease announced { .version = QString::fromUtf8(c.version), .url = QString::fromUtf8(c.url),
                                     .sha256 = QString(64, u'a'), .notes = QStringLiteral("Notes") };
        announce(announced);
        const std::optional<AppRelease> offered = m_service->check(m_server->origin());
        EXPECT_EQ(offered, c.offered ? std::optional(announced) : std::nullopt) << c.version << " " << c.url;
    }

    // One GET per check, under the protocol's prefix, without a token.
    const std::vector<AccountServerRequest> asked = requestsTo(QStringLiteral("/api/v1/app/latest"));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().method, QStringLiteral("GET"));
    EXPECT_FALSE(asked.front().headers.contains("authorization"));
    EXPECT_EQ(asked.front().headers.value("user-agent", ""), "OStrel-Desktop");
}

TEST_F(UpdateServiceTest, AnAnswerWithAFieldThatIsNotATextFailsTheCheck)
{
    m_server->setLatest({ { "version", 101 }, { "url", "https://telechargement.example/x.exe" } });
    EXPECT_EQ(refusalOf([&] { m_service->check(m_server->origin()); }),
              QStringLiteral("Réponse de mise à jour illisible : « version » n'est pas un texte."));
}

TEST_F(UpdateServiceTest, AServerAddressWithoutHttpsIsNeverAsked)
{
    // Built without certificate files, this server speaks plain HTTP. Its version is far above
    // 1.0.0 and has an address, so it would be offered if the check asked; nullopt together with
    // the empty request list shows that the scheme decided first.
    LoopbackAccountServer plain;
    plain.setLatest({ { "version", "9.0.0" }, { "url", "https://telechargement.example/x.exe" } });
    EXPECT_EQ(m_service->check(plain.origin()), std::nullopt);
    EXPECT_EQ(m_service->check(QStringLiteral("ftp://127.0.0.1:%1").arg(plain.port())), std::nullopt);
    EXPECT_TRUE(plain.requests().empty());
}

TEST_F(UpdateServiceTest, AServerThatCannotBeReachedFailsTheCheckWithTheClientsMessage)
{
    // The failure is expected as a SyncApiException with its status, which refusalOf, made for the
    // messages of UpdateException, could not report.
    m_server->planAnswer(QStringLiteral("latest"), { .status = 503 });
    try {
        m_service->check(m_server->origin());
        ADD_FAILURE() << "no failure";
    } catch (const SyncApiException& failure) {
        EXPECT_EQ(failure.statusCode(), 503);
    }
}

TEST_F(UpdateServiceTest, AReleaseWithoutAnHttpsLinkOrAFullDigestIsRefusedBeforeAnyRequest)
{
    const QString digest = sha256Of("installer");
    const QString https = m_server->installerUrl(QStringLiteral("OStrel-Setup.exe"));
    const QString invalidLink = QStringLiteral("Lien de téléchargement invalide.");
    const QString noDigest = QStringLiteral("Empreinte de l'installateur absente : mise à jour refusée par sécurité.");
    // Each row breaks one thing. The first four pair a good digest with a link that is http, has
    // no host, has no scheme or has a space in its host; the last four pair a good link with a
    // digest that is absent, too short (40 and 63 characters) or long enough at 64 but not
    // hexadecimal.
    const struct {
        QString url;
        std::optional<QString> sha256;
        QString message;
    } cases[] = {
        { QString(https).replace(QStringLiteral("https:"), QStringLiteral("http:")), digest, invalidLink },
        { QStringLiteral("https://"), digest, invalidLink },
        { QStringLiteral("telechargement.example/OStrel.exe"), digest, invalidLink },
        { QStringLiteral("https://exemple .test/a b"), digest, invalidLink },
        { https, std::nullopt, noDigest },
        { https, QString(40, u'a'), noDigest },
        { https, QString(63, u'a'), noDigest },
        { https, QString(64, u'z'), noDigest },
    };
    for (const auto& c : cases) {
        const AppRelease release { .version = QStringLiteral("1.0.1"), .url = c.url, .sha256 = c.sha256 };
        EXPECT_EQ(refusalOf([&] { m_service->download(release, {}); }), c.message) << qPrintable(c.url);
    }
    // Nothing was published or announced in this test, so the list must be wholly empty, and the
    // missing folder shows that the refusal also comes before any write to disk.
    EXPECT_TRUE(m_server->requests().empty());
    EXPECT_FALSE(QFileInfo::exists(m_service->installerFolder()));
}

TEST_F(UpdateServiceTest, AVerifiedInstallerLandsInAPrivateFolderUnderItsVersionsName)
{
    // Just over 300,000 bytes in chunks of 50,000 take several chunks, so the progress has steps
    // to check. The script at the end makes the total no multiple of the chunk size.
    const QByteArray bytes = QByteArray(300'000, 'x') + installerScript();
    Published published = publish(QStringLiteral("2.1.0-rc"), bytes, { .chunkBytes = 50'000 });
    published.release.sha256 = published.release.sha256->toUpper();  // an upper-case digest matches

    std::vector<std::optional<double>> reported;
    const VerifiedInstaller installer =
        m_service->download(published.release, [&](std::optional<double> fraction) { reported.push_back(fraction); });

    EXPECT_EQ(installer.file, QDir(temporaryFolder()).filePath(QStringLiteral("ostrel-update/OStrel-Setup-2.1.0.exe")));
    EXPECT_EQ(installer.sha256, sha256Of(bytes));
    EXPECT_EQ(contentOf(installer.file), bytes);
    // Only the owner may enter the folder, and the file needs its execute bit for install to start
    // it.
    EXPECT_EQ(modeOf(m_service->installerFolder()), 0700);
    EXPECT_EQ(modeOf(installer.file), 0700);

    // The share received after each chunk, rising to the whole.
    ASSERT_FALSE(reported.empty());
    for (size_t i = 0; i < reported.size(); ++i) {
        ASSERT_TRUE(reported[i].has_value());
        if (i > 0) {
            EXPECT_GE(*reported[i], *reported[i - 1]);
        }
    }
    EXPECT_DOUBLE_EQ(*reported.back(), 1.0);

    const std::vector<AccountServerRequest> fetched = requestsTo(QStringLiteral("/downloads/"));
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched.front().headers.value("user-agent", ""), "OStrel-Desktop");
}

TEST_F(UpdateServiceTest, WithoutALengthTheShareIsUnknownUntilTheEnd)
{
    const QByteArray bytes(200'000, 'y');
    // Without an announced length there is no total to divide by, so every report is nullopt, the
    // last one included.
    const Published published = publish(QStringLiteral("1.0.1"), bytes, { .announceLength = false, .chunkBytes = 40'000 });
    std::vector<std::optional<double>> reported;
    const VerifiedInstaller installer =
        m_service->download(published.release, [&](std::optional<double> fraction) { reported.push_back(fraction); });
    EXPECT_EQ(contentOf(installer.file), bytes);
    ASSERT_FALSE(reported.empty());
    for (const std::optional<double>& fraction : reported)
        EXPECT_FALSE(fraction.has_value());
}

TEST_F(UpdateServiceTest, AFileThatDoesNotMatchItsDigestIsDeleted)
{
    Published published = publish(QStringLiteral("1.0.1"), "the real installer");
    // The digest is well formed, so the check made before the request lets it through; the
    // mismatch can only show once the bytes have arrived.
    published.release.sha256 = sha256Of("another installer");
    EXPECT_EQ(refusalOf([&] { m_service->download(published.release, {}); }),
              QStringLiteral("Le fichier téléchargé est altéré (empreinte différente). Réessayez plus tard."));
    EXPECT_FALSE(QFileInfo::exists(m_service->installerFile(published.release)));
}

TEST_F(UpdateServiceTest, ARefusedOrBrokenTransferFailsWithItsReason)
{
    const Published missing = publish(QStringLiteral("1.0.1"), "x", { .status = 404 });
    EXPECT_EQ(refusalOf([&] { m_service->download(missing.release, {}); }), QStringLiteral("Le serveur a répondu 404."));
    EXPECT_FALSE(QFileInfo::exists(m_service->installerFile(missing.release)));

    // Cut short: the partial file stays for the next attempt to overwrite.
    const Published cut = publish(QStringLiteral("1.0.2"), QByteArray(100'000, 'z'),
                                  { .chunkBytes = 10'000, .cutAfter = 30'000 }, QStringLiteral("cut.exe"));
    EXPECT_TRUE(refusalOf([&] { m_service->download(cut.release, {}); })
                    .startsWith(QStringLiteral("Téléchargement impossible : ")));
    // The server stops after 30,000 of the 100,000 bytes. QFileInfo gives size 0 for a file that
    // does not exist, so the bound holds with or without a leftover.
    EXPECT_LT(QFileInfo(m_service->installerFile(cut.release)).size(), 100'000);

    // An address nobody serves: the server is not the release's.
    const AppRelease elsewhere { .version = QStringLiteral("1.0.3"), .url = QStringLiteral("https://127.0.0.1:1/x.exe"),
                                 .sha256 = sha256Of("x") };
    EXPECT_TRUE(refusalOf([&] { m_service->download(elsewhere, {}); }).startsWith(QStringLiteral("Téléchargement impossible : ")));
}

TEST_F(UpdateServiceTest, AFolderOfThatNameThatIsNotTheUsersOwnIsNeverUsed)
{
    // A link planted at the folder's name, towards a folder the planter would control.
    ASSERT_TRUE(QDir().mkpath(pathOf(QStringLiteral("planted"))));
    // The link has to exist before the download, which would otherwise create a folder of its own
    // under this name. The refusal must come before the request, and the target must stay empty:
    // nothing is written through the link.
    ASSERT_TRUE(QFile::link(pathOf(QStringLiteral("planted")), QDir(temporaryFolder()).filePath(QStringLiteral("ostrel-update"))));
    const Published published = publish(QStringLiteral("1.0.1"), "installer");
    EXPECT_EQ(refusalOf([&] { m_service->download(published.release, {}); }),
              QStringLiteral("Téléchargement impossible : %1").arg(QDir::toNativeSeparators(m_service->installerFolder())));
    EXPECT_TRUE(requestsTo(QStringLiteral("/downloads/")).empty());
    EXPECT_TRUE(QDir(pathOf(QStringLiteral("planted"))).isEmpty());
}

TEST_F(UpdateServiceTest, TheVerifiedInstallerStartsWithTheSilentSwitchesAndTheProgramEndsWithZero)
{
    const Published published = publish(QStringLiteral("1.0.1"), installerScript());
    const VerifiedInstaller installer = m_service->download(published.release, {});
    m_service->install(installer);

    // The script runs as a process of its own, so its output is awaited. It ends each argument
    // with a line break, which is why a break at the end marks that output has arrived.
    ASSERT_TRUE(waitUntil([&] { return contentOf(argumentsFile()).endsWith('\n'); }));
    EXPECT_EQ(QString::fromUtf8(contentOf(argumentsFile())).split(u'\n', Qt::SkipEmptyParts),
              (QStringList { QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
                             QStringLiteral("/CLOSEAPPLICATIONS") }));
    EXPECT_EQ(*m_endings, std::vector<int> { 0 });
}

TEST_F(UpdateServiceTest, AnInstallerChangedAfterItsVerificationIsNotStarted)
{
    const Published published = publish(QStringLiteral("1.0.1"), installerScript());
    const VerifiedInstaller installer = m_service->download(published.release, {});
    {
        // The inner block closes the file, and so flushes the new content, before install is
        // called. Truncating keeps the path and the mode, so the content is the only thing that
        // differs from the verified file.
        QFile swapped(installer.file);
        ASSERT_TRUE(swapped.open(QIODevice::WriteOnly | QIODevice::Truncate));
        swapped.write("#!/bin/sh\ntouch '" + QFile::encodeName(argumentsFile()) + "'\n");
    }
    EXPECT_EQ(refusalOf([&] { m_service->install(installer); }),
              QStringLiteral("Le fichier téléchargé est altéré (empreinte différente). Réessayez plus tard."));
    EXPECT_FALSE(QFileInfo::exists(argumentsFile()));
    EXPECT_TRUE(m_endings->empty());
}
