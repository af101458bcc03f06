#pragma once

// Protection of small secrets (the database key) for the current user of the computer.
//
// Bytes protected on one computer under one user account come back only for that same user:
// another user's protected bytes, or damaged ones, fail with `DataProtectionError`. The protected
// form is opaque and differs between platforms; nothing but `unprotect` reads it.
//
//   Windows  the system's data protection (CryptProtectData/CryptUnprotectData), bound to the
//            Windows user account, never showing any user interface.
//   Linux    AES-256-GCM under a 32-byte secret of the user, kept in the file "data-protection.secret"
//            (mode 0600) of the folder "OStrel" in the user's configuration folder, made on
//            first use. Protected bytes: one version byte (1), a 12-byte random nonce, the
//            ciphertext, the 16-byte tag; the version byte is authenticated with them.
//
// Both calls run synchronously on the calling thread and keep no state between calls, so a
// change of the user's configuration folder (HOME, XDG_CONFIG_HOME) takes effect at the next call.

#include <QByteArray>
#include <QString>

#include <stdexcept>

// The one failure of data protection. Unavailable service, damaged bytes and bytes of another
// user give message(), the same on every platform. On Linux, a per-user secret that cannot be
// read, is damaged or cannot be made gives a message naming the secret's file instead, since
// the system's data protection is not what failed there.
class DataProtectionError final : public std::runtime_error
{
public:
    DataProtectionError()
        : DataProtectionError(message())
    {
    }
    explicit DataProtectionError(const QString& message)
        : std::runtime_error(message.toStdString())
    {
    }

    static QString message()
    {
        return QStringLiteral("Protection Windows (DPAPI) indisponible pour la clé de la base.");
    }
};

namespace DataProtection {

// Protects `plain` for the current user. Throws DataProtectionError.
QByteArray protect(const QByteArray& plain);

// Gives back the bytes that `protect` was given. Throws DataProtectionError for bytes that were
// not protected for this user, damaged, or truncated. Never creates the per-user secret.
QByteArray unprotect(const QByteArray& protectedBytes);

// Writes `content` into the file `path`, created or truncated, so that only its owner may read
// or write it (mode 0600, set before the first byte is written, also on a file that already
// existed), and forces the bytes to the disk before returning. The file is complete when this
// returns true; on false it may hold part of the content and the caller removes it. This is the
// first half of an atomic replacement: the caller then renames the file over its final name.
[[nodiscard]] bool writeOwnerOnlyFile(const QString& path, const QByteArray& content);

} // namespace DataProtection
