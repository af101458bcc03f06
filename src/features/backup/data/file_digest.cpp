/*
 * Each object owns one OpenSSL digest context: the constructor starts it, addData feeds it any
 * number of times and hexResult closes it. A refusal by OpenSSL at any of these steps throws.
 */
#include "features/backup/data/file_digest.h"

#include <openssl/evp.h>

#include <new>
#include <stdexcept>

void FileDigest::Free::operator()(evp_md_ctx_st* context) const
{
    EVP_MD_CTX_free(context);
}

FileDigest::FileDigest()
    : m_context(EVP_MD_CTX_new())
{
    // When a throw leaves this constructor, ~FileDigest does not run; the already built m_context
    // still frees the context.
    if (!m_context)
        throw std::bad_alloc();
    if (EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 indisponible");
}

FileDigest::~FileDigest() = default;

void FileDigest::addData(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) != 1)
        throw std::runtime_error("SHA-256 : échec du calcul");
}

QString FileDigest::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context.get(), digest, &length) != 1)
        throw std::runtime_error("SHA-256 : échec du calcul");
    // SHA-256 sets length to 32 bytes, hence 64 characters.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex());
}
