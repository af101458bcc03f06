#pragma once

// The work behind the automatic updates: asking the account server for the latest published
// version, downloading its installer, verifying it against the announced SHA-256 digest and
// starting it. Nothing but the published installer, checked against its digest, ever runs.
//
// The downloaded installer lives in the folder "ostrel-update" of the temporary folder, a folder
// private to the user (0700, the user's own, not a link), as "OStrel-Setup-<version>.exe" where
// <version> keeps only the digits and dots of the release's version; the file is 0700. A later
// download of the same version overwrites it; nothing deletes a verified installer, a failed
// transfer leaves its partial file for the next attempt to overwrite.
//
// Every operation is synchronous and may run on a worker thread; the service holds no state
// between calls.

#include "features/updates/domain/app_release.h"

#include "core/synchronization/sync_api.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

// Receives the share of the installer received (0 to 1), or nothing while the size is unknown.
using UpdateProgress = std::function<void(std::optional<double> fraction)>;
// Fetches `address` into `file` (replacing its content), reporting after each chunk. Throws
// UpdateException with a sentence to show, or any other exception with its reason.
using UpdateDownloader = std::function<void(const QUrl& address, const QString& file, const UpdateProgress& progress)>;

// An installer that matched its release's digest, and that digest (lower-case hexadecimal).
struct VerifiedInstaller {
    QString file;
    QString sha256;

    bool operator==(const VerifiedInstaller&) const = default;
};

struct UpdateServiceOptions {
    // A PEM file of the certificates to trust in place of the system's (the tests' loopback
    // server), for the check and the default downloader. Empty: the system's store.
    QString caCertificatesFile;
    // Where "ostrel-update" is made; empty: the system's temporary folder.
    QString temporaryFolder;
    // The running program's version; empty: the build's.
    QString version;
};

class UpdateService final
{
public:
    // The wait of the latest-version query and of the installer's connection.
    static constexpr std::chrono::seconds timeout = std::chrono::seconds(20);
    static inline const QString folderName = QStringLiteral("ostrel-update");
    // The silent-installation switches given to the installer, in this order.
    static QStringList installerArguments();

    // HttpSyncApi with the 20 s wait and _httpDownload, both trusting the options' certificates.
    explicit UpdateService(UpdateServiceOptions options = {});
    // With a client factory and a downloader of the caller's.
    UpdateService(SyncApiFactory clientFactory, UpdateDownloader downloader, UpdateServiceOptions options = {});

    const QString& version() const { return m_version; }

    // The release announced at `serverUrl` when it is newer than this program; nothing when the
    // address is not https (no request is made then), when the announcement has no version or
    // no address, or names a version that is not newer. A failed request throws the client's
    // SyncApiException; an announcement with a field that is not a text, UpdateException.
    std::optional<AppRelease> check(const QString& serverUrl) const;

    // The folder of the installers and the file of `release` in it.
    QString installerFolder() const;
    QString installerFile(const AppRelease& release) const;

    // Downloads the installer of `release` and verifies it. Refusals (UpdateException), in order:
    //   "Lien de téléchargement invalide."  an address that does not parse or is not https;
    //   "Empreinte de l'installateur absente : mise à jour refusée par sécurité."  no digest, or
    //       one that is not 64 hexadecimal characters (before any request);
    //   "Téléchargement impossible : {a}"  the folder cannot be made the user's own ({a} names
    //       it), or the downloader failed with anything but an UpdateException ({a} its reason);
    //   the downloader's own UpdateException, as it is;
    //   "Le fichier téléchargé est altéré (empreinte différente). Réessayez plus tard."  the
    //       file's digest differs: the file is deleted.
    VerifiedInstaller download(const AppRelease& release, const UpdateProgress& progress) const;

    // Starts the installer with installerArguments() and ends the program with exit code 0. Its
    // digest is computed again first: a file changed since its verification is not started
    // (UpdateException "Le fichier téléchargé est altéré (empreinte différente). Réessayez plus
    // tard."). An installer that cannot be started throws UpdateException "Impossible de lancer
    // l'installateur : {a}" ({a} the file). Returns only when it throws, or when a test records
    // the end of the program.
    void install(const VerifiedInstaller& installer) const;

    // The default downloader: GET `address` with "user-agent: OStrel-Desktop", a connection wait
    // of 20 s and redirections followed over https only; the body is written to `file` chunk by
    // chunk. A status other than 200 throws UpdateException "Le serveur a répondu {a}." (nothing
    // written); a transfer that fails or stays without any byte for 60 s throws
    // std::runtime_error with libcurl's reason.
    static void _httpDownload(const QUrl& address, const QString& file, const UpdateProgress& progress,
                              const QString& caCertificatesFile = {});

private:
    SyncApiFactory m_clientFactory;
    UpdateDownloader m_downloader;
    QString m_temporaryFolder;
    QString m_version;
};
