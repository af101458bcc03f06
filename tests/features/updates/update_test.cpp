/*
 * Sets up the world of the updates tests step by step: the certificate is written first, since the
 * HTTPS server presents it and the service, through options(), trusts it. publish stores the bytes
 * on disk, has the server serve them and announces a release whose digest matches them; a test can
 * then alter its own copy to provoke a refusal. The hook on InstallerLauncher does not belong to
 * the fixture object, so TearDown clears what SetUp installed.
 */
#include "update_test.h"

#include "core/platform/installer_launcher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

void UpdateTest::SetUp()
{
    DatabaseTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(temporaryFolder()));
    m_certificate = writeSelfSignedCertificate(m_folder.path());
    m_server = std::make_unique<LoopbackAccountServer>(
        AccountServerTls { m_certificate.certificateFile, m_certificate.keyFile });
    m_service = std::make_unique<UpdateService>(options());
    // The lambda holds its own share of the list, so the list lives for as long as the hook is in
    // place.
    InstallerLauncher::recordEndInstead([endings = m_endings](int code) { endings->push_back(code); });
}

void UpdateTest::TearDown()
{
    InstallerLauncher::recordEndInstead({});
}

UpdateServiceOptions UpdateTest::options() const
{
    return { .caCertificatesFile = m_certificate.certificateFile, .temporaryFolder = temporaryFolder() };
}

UpdateTest::Published UpdateTest::publish(const QString& version, const QByteArray& bytes,
                                          const ServedInstaller& serving, const QString& name)
{
    const QString file = pathOf(QStringLiteral("served-") + name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    out.close();
    // The server reads the bytes from the file written above, so a file named by the caller is
    // replaced; the other settings, such as status or chunk size, pass through.
    ServedInstaller served = serving;
    served.file = file;
    m_server->serveInstaller(name, served);
    const AppRelease release { .version = version,
                               .url = m_server->installerUrl(name),
                               .sha256 = sha256Of(bytes),
                               .notes = QStringLiteral("Corrections de la caisse.") };
    announce(release);
    return { release, file };
}

void UpdateTest::announce(const AppRelease& release)
{
    nlohmann::json latest { { "version", release.version.toStdString() },
                            { "url", release.url.toStdString() },
                            { "notes", release.notes.toStdString() } };
    // A release without a digest is sent with an explicit null, not with the key left out.
    latest["sha256"] = release.sha256 ? nlohmann::json(release.sha256->toStdString()) : nlohmann::json();
    m_server->setLatest(latest);
}

QByteArray UpdateTest::installerScript() const
{
    return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(argumentsFile()) + "'\n";
}

QString UpdateTest::sha256Of(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::vector<AccountServerRequest> UpdateTest::requestsTo(const QString& prefix)
{
    std::vector<AccountServerRequest> matching;
    for (const AccountServerRequest& request : m_server->requests())
        if (request.path.startsWith(prefix))
            matching.push_back(request);
    return matching;
}
