/*
 * Feeds a file through OpenSSL's SHA-256 one block at a time, with a failure at any step giving
 * nothing instead of a partial digest.
 */
#include "features/updates/data/file_digest.h"

#include <QByteArray>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

struct DigestContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// 1,048,576 bytes, the size of the single buffer reused for each read.
constexpr qint64 blockSize = 1 << 20;

} // namespace

std::optional<QString> sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    QByteArray block(blockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(block.data(), blockSize);
        // A negative count is a read error, zero the end of the file; confusing them would pass
        // off a truncated read as a digest.
        if (read < 0)
            return std::nullopt;
        if (read == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.constData(), size_t(read)) != 1)
            return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    // SHA-256 yields 32 bytes, hence 64 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}
