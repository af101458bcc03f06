/*
 * Carries a release from announcement to running installer in three calls. check() reads the
 * announcement and keeps it only if newer; download() tests the link and digest, prepares the
 * private folder, fetches the file and compares its digest; install() takes the resulting
 * VerifiedInstaller, hashes the file again and launches it. The methods are const and pass what
 * they learn through their results, so the caller keeps the order.
 */
#include "features/updates/data/update_service.h"

#include "features/updates/data/file_digest.h"
#include "features/updates/domain/update_exception.h"

#include "core/constants/app_info.h"
#include "core/i18n/translation.h"
#include "core/platform/installer_launcher.h"
#include "core/platform/private_files.h"
#include "core/synchronization/http_sync_api.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <exception>

namespace {

QString alteredMessage()
{
    return tr(QStringLiteral("Le fichier téléchargé est altéré (empreinte différente). Réessayez plus tard."));
}

QString impossibleDownload(const QString& reason)
{
    return tr(QStringLiteral("Téléchargement impossible : {a}"), { { QStringLiteral("a"), reason } });
}

// Accepts lower case only, because the digest is later compared as text with the output of
// sha256OfFile(); callers convert it first.
bool isDigest(const std::optional<QString>& digest)
{
    static const QRegularExpression hexadecimal(QStringLiteral("^[0-9a-f]{64}$"));
    return digest && hexadecimal.match(*digest).hasMatch();
}

} // namespace

QStringList UpdateService::installerArguments()
{
    return { QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
             QStringLiteral("/CLOSEAPPLICATIONS") };
}

// Delegates to the other constructor. The lambda owns a copy of the certificate path because it is
// called long after `options` is gone.
UpdateService::UpdateService(UpdateServiceOptions options)
    : UpdateService(httpSyncApiFactory({ .timeout = timeout, .caCertificatesFile = options.caCertificatesFile }),
                    [caFile = options.caCertificatesFile](const QUrl& address, const QString& file,
                                                          const UpdateProgress& progress) {
                        _httpDownload(address, file, progress, caFile);
                    },
                    options)
{
}

UpdateService::UpdateService(SyncApiFactory clientFactory, UpdateDownloader downloader, UpdateServiceOptions options)
    : m_clientFactory(std::move(clientFactory))
    , m_downloader(std::move(downloader))
    , m_temporaryFolder(options.temporaryFolder.isEmpty() ? QDir::tempPath() : options.temporaryFolder)
    , m_version(options.version.isEmpty() ? AppInfo::version() : options.version)
{
}

std::optional<AppRelease> UpdateService::check(const QString& serverUrl) const
{
    if (QUrl(serverUrl.trimmed()).scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const AppRelease release = AppRelease::fromJson(m_clientFactory(serverUrl)->get(QStringLiteral("app/latest")));
    if (release.version.isEmpty() || release.url.isEmpty())
        return std::nullopt;
    // Only 1 means newer: the same version (0) and an older one (-1) both end here, so no
    // downgrade is offered.
    if (compareVersions(release.version, m_version) != 1)
        return std::nullopt;
    return release;
}

QString UpdateService::installerFolder() const
{
    return QDir::cleanPath(m_temporaryFolder + u'/' + folderName);
}

QString UpdateService::installerFile(const AppRelease& release) const
{
    QString version = release.version;
    // The version is the server's text and becomes part of a path: dropping slashes and letters
    // keeps the file inside the folder. "v1.4.0-beta2" gives "OStrel-Setup-1.4.02.exe".
    version.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
    return installerFolder() + QStringLiteral("/OStrel-Setup-") + version + QStringLiteral(".exe");
}

VerifiedInstaller UpdateService::download(const AppRelease& release, const UpdateProgress& progress) const
{
    const QUrl address(release.url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty()
        || address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw UpdateException(tr(QStringLiteral("Lien de téléchargement invalide.")));
    // Lowered here as well, since a release can be built without fromJson().
    const std::optional<QString> digest = release.sha256 ? std::optional(release.sha256->toLower()) : std::nullopt;
    if (!isDigest(digest))
        throw UpdateException(tr(QStringLiteral("Empreinte de l'installateur absente : mise à jour refusée par sécurité.")));

    // A folder of that name that another account made (or a link planted there) is never used:
    // what it holds could be swapped between the verification and the start.
    const QString folder = installerFolder();
    // The folder is restricted only once it has been made or accepted; if either step fails,
    // nothing is downloaded.
    if (!PrivateFiles::makeOwnFolder(m_temporaryFolder, folderName) || !PrivateFiles::restrictToOwner(folder))
        throw UpdateException(impossibleDownload(QDir::toNativeSeparators(folder)));

    const QString file = installerFile(release);
    try {
        m_downloader(address, file, progress);
    } catch (const UpdateException&) {
        // Already a sentence for the user; the handler below would put a second "Téléchargement
        // impossible" in front of it.
        throw;
    } catch (const std::exception& failure) {
        throw UpdateException(impossibleDownload(QString::fromStdString(failure.what())));
    }

    // A file that cannot be read gives no digest, which never equals the one checked above, so it
    // is refused like an altered one.
    if (sha256OfFile(file) != digest) {
        QFile::remove(file);
        throw UpdateException(alteredMessage());
    }
    // The file may predate this download or come from another downloader, so its permissions are
    // set again whatever they were.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return { file, *digest };
}

void UpdateService::install(const VerifiedInstaller& installer) const
{
    // Time passes between download() and this call, so the earlier match is not relied on; an
    // unreadable file is refused too.
    if (sha256OfFile(installer.file) != installer.sha256)
        throw UpdateException(alteredMessage());
    if (!InstallerLauncher::start(installer.file, installerArguments()))
        throw UpdateException(tr(QStringLiteral("Impossible de lancer l'installateur : {a}"),
                                 { { QStringLiteral("a"), QDir::toNativeSeparators(installer.file) } }));
    InstallerLauncher::endProgram(0);
}
