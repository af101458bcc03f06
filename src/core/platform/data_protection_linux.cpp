// Data protection on Linux: AES-256-GCM under a per-user secret.
//
// The secret is 32 random bytes in a file of mode 0600 in the user's configuration folder, never
// beside the data it protects: a copy of the data folder taken to another account or computer
// does not carry what opens its key file. The secret is made on first `protect` and never
// replaced; it is read again on every call (32 bytes), so nothing of it stays in memory between
// calls.
//
// Protected bytes:   [version 1][nonce, 12 bytes][ciphertext, as long as the plain bytes][tag, 16 bytes]
// The version byte is the additional authenticated data, so changing it fails like any damage.

#include "core/platform/data_protection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char formatVersion = 1;
constexpr int secretSize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
constexpr int overhead = 1 + nonceSize + tagSize;

// Holds the secret and wipes it when it goes out of scope.
class Secret final
{
public:
    explicit Secret(QByteArray bytes)
        : m_bytes(std::move(bytes))
    {
    }
    ~Secret() { OPENSSL_cleanse(m_bytes.data(), size_t(m_bytes.size())); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(m_bytes.constData()); }

private:
    QByteArray m_bytes;
};

struct CipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

[[noreturn]] void refuseSecret(const QString& path)
{
    throw DataProtectionError(
        QStringLiteral("Le secret de protection de cet utilisateur (« %1 ») est illisible, endommagé ou impossible à créer : "
                       "la clé de la base ne peut pas être protégée ni lue.")
            .arg(QDir::toNativeSeparators(path)));
}

QString secretPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        throw DataProtectionError(QStringLiteral(
            "Aucun dossier de configuration n'est disponible pour le secret de protection de cet utilisateur."));
    return QDir(config).filePath(QStringLiteral("OStrel/data-protection.secret"));
}

// The stored secret, or nothing when the file does not exist. A file that cannot be read or
// that is not exactly 32 bytes long is a failure, never a reason to make a new secret: replacing
// it would lose every key protected under it.
std::optional<QByteArray> readSecret(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        refuseSecret(path);
    QByteArray bytes = file.read(secretSize + 1);
    if (bytes.size() != secretSize) {
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
        refuseSecret(path);
    }
    return bytes;
}

// Makes the secret file without ever replacing one: the new secret is written in full to a
// temporary file, then hard-linked to the final name, which fails when the name exists. When
// another process won that race, its secret is the one used. The secret returned is always the
// one read back from the final file.
QByteArray createSecret(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            refuseSecret(path);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QByteArray fresh(secretSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), secretSize) != 1)
        throw DataProtectionError();
    const QString temporary = path + QStringLiteral(".tmp");
    const bool written = DataProtection::writeOwnerOnlyFile(temporary, fresh);
    OPENSSL_cleanse(fresh.data(), size_t(fresh.size()));
    if (!written) {
        QFile::remove(temporary);
        refuseSecret(path);
    }
    const int linked = ::link(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
    const int linkError = errno;
    QFile::remove(temporary);
    if (linked != 0 && linkError != EEXIST && !QFileInfo::exists(path))
        refuseSecret(path);

    std::optional<QByteArray> stored = readSecret(path);
    if (!stored)
        refuseSecret(path);
    return *stored;
}

const unsigned char* bytesOf(const QByteArray& array)
{
    return reinterpret_cast<const unsigned char*>(array.constData());
}

} // namespace

QByteArray DataProtection::protect(const QByteArray& plain)
{
    if (plain.size() > INT_MAX - overhead)
        throw DataProtectionError();
    const QString path = secretPath();
    std::optional<QByteArray> stored = readSecret(path);
    const Secret secret(stored ? *stored : createSecret(path));
    if (stored)
        OPENSSL_cleanse(stored->data(), size_t(stored->size()));

    QByteArray result(overhead + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(result.data());
    out[0] = formatVersion;
    unsigned char* nonce = out + 1;
    unsigned char* cipherText = nonce + nonceSize;
    unsigned char* tag = cipherText + plain.size();
    if (RAND_bytes(nonce, nonceSize) != 1)
        throw DataProtectionError();

    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    const bool sealed = context
        && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1
        && EVP_EncryptInit_ex(context.get(), nullptr, nullptr, secret.bytes(), nonce) == 1
        && EVP_EncryptUpdate(context.get(), nullptr, &length, out, 1) == 1
        && EVP_EncryptUpdate(context.get(), cipherText, &length, bytesOf(plain), int(plain.size())) == 1
        && EVP_EncryptFinal_ex(context.get(), cipherText + length, &finalLength) == 1
        && length + finalLength == plain.size()
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag) == 1;
    if (!sealed)
        throw DataProtectionError();
    return result;
}

QByteArray DataProtection::unprotect(const QByteArray& protectedBytes)
{
    if (protectedBytes.size() < overhead || protectedBytes.at(0) != formatVersion)
        throw DataProtectionError();
    std::optional<QByteArray> stored = readSecret(secretPath());
    if (!stored)
        throw DataProtectionError();
    const Secret secret(*stored);
    OPENSSL_cleanse(stored->data(), size_t(stored->size()));

    const unsigned char* in = bytesOf(protectedBytes);
    const unsigned char* nonce = in + 1;
    const unsigned char* cipherText = nonce + nonceSize;
    const int cipherSize = int(protectedBytes.size()) - overhead;
    const unsigned char* tag = cipherText + cipherSize;

    QByteArray plain(cipherSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    int finalLength = 0;
    const bool opened = context
        && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1
        && EVP_DecryptInit_ex(context.get(), nullptr, nullptr, secret.bytes(), nonce) == 1
        && EVP_DecryptUpdate(context.get(), nullptr, &length, in, 1) == 1
        && EVP_DecryptUpdate(context.get(), out, &length, cipherText, cipherSize) == 1
        && EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, const_cast<unsigned char*>(tag)) == 1
        // The tag is checked here: another user's secret or any changed byte fails.
        && EVP_DecryptFinal_ex(context.get(), out + length, &finalLength) == 1
        && length + finalLength == cipherSize;
    if (!opened) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        throw DataProtectionError();
    }
    return plain;
}

bool DataProtection::writeOwnerOnlyFile(const QString& path, const QByteArray& content)
{
    const QByteArray name = QFile::encodeName(path);
    // A file left at this name (by a failed earlier write, or by anyone else) is removed, and the
    // new one is created exclusively: no descriptor opened on an older file, whatever its mode,
    // can see the new content.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return false;
    const int descriptor = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return false;
    // The creation mode is narrowed by the umask; set exactly 0600 before writing.
    bool ok = ::fchmod(descriptor, S_IRUSR | S_IWUSR) == 0;
    const char* next = content.constData();
    qsizetype left = content.size();
    while (ok && left > 0) {
        const ssize_t written = ::write(descriptor, next, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        next += written;
        left -= written;
    }
    ok = ok && ::fsync(descriptor) == 0;
    return ::close(descriptor) == 0 && ok;
}
