#include "core/security/password_hasher.h"

#include <openssl/rand.h>

#include <crypt.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr qsizetype maxKeyBytes = 72;

// Salt and digest of a real bcrypt hash (of a text no one types), so that crypt_r accepts the
// dummy hash as any stored one; only its cost is replaced.
constexpr char dummySaltAndDigest[] = "uzvAfDfdNu0hUdmkbdgi7OoXvMKV7nUwgnSrUkyaiKFi75cRlvEBe";

std::atomic<quint64> verifications{0};

bool hashable(const QByteArray& key)
{
    return key.size() <= maxKeyBytes && !key.contains('\0');
}

// crypt_r's work area is about 32 KiB: kept off the stack.
std::optional<QByteArray> bcrypt(const QByteArray& key, const QByteArray& setting)
{
    auto data = std::make_unique<crypt_data>();
    std::memset(data.get(), 0, sizeof(crypt_data));
    const char* result = crypt_r(key.constData(), setting.constData(), data.get());
    // Failures come back as "*0" or "*1" (or null with some builds).
    if (!result || result[0] == '*')
        return std::nullopt;
    return QByteArray(result);
}

} // namespace

QString PasswordHasher::hash(const QString& password) const
{
    const QByteArray key = password.toUtf8();
    if (!hashable(key))
        throw std::invalid_argument("password longer than 72 bytes or holding a zero character");

    unsigned char salt[16];
    if (RAND_bytes(salt, sizeof salt) != 1)
        throw std::runtime_error("no secure random bytes for the password salt");
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2a$", static_cast<unsigned long>(m_cost), reinterpret_cast<const char*>(salt), sizeof salt,
                          setting, sizeof setting))
        throw std::runtime_error("bcrypt salt could not be formed");

    const std::optional<QByteArray> result = bcrypt(key, QByteArray(setting));
    if (!result)
        throw std::runtime_error("bcrypt hashing failed");
    return QString::fromLatin1(*result);
}

bool PasswordHasher::verify(const QString& password, const QString& storedHash) const
{
    const QByteArray stored = storedHash.toLatin1();
    if (stored.size() < 28 || !stored.startsWith("$2"))
        return false;
    // Revisions: the old form "$2$" and the letters a, b and y (not x, the flawed variant).
    const char revision = stored.at(2);
    if (revision != '$' && !((revision == 'a' || revision == 'b' || revision == 'y') && stored.at(3) == '$'))
        return false;
    const QByteArray key = password.toUtf8();
    if (!hashable(key))
        return false;
    verifications.fetch_add(1, std::memory_order_relaxed);
    const std::optional<QByteArray> computed = bcrypt(key, stored);
    if (!computed || computed->size() != stored.size())
        return false;
    // Compared over the whole length, whatever differs first.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < stored.size(); ++i)
        difference |= static_cast<unsigned char>(computed->at(i) ^ stored.at(i));
    return difference == 0;
}

std::optional<QString> PasswordHasher::validate(const QString& password)
{
    if (password.size() < 8)
        return QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.");
    bool letter = false;
    bool digit = false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        letter = letter || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        digit = digit || (u >= '0' && u <= '9');
    }
    if (!letter || !digit)
        return QStringLiteral("Le mot de passe doit contenir des lettres et des chiffres.");
    return std::nullopt;
}

QString PasswordHasher::dummyHash() const
{
    return QStringLiteral("$2a$%1$").arg(m_cost, 2, 10, QLatin1Char('0')) + QLatin1String(dummySaltAndDigest);
}

quint64 PasswordHasher::verificationCount() noexcept
{
    return verifications.load(std::memory_order_relaxed);
}
