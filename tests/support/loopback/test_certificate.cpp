/*
 * Builds a key and a certificate signed with that same key in memory, then writes both as PEM
 * files and returns their paths. Each OpenSSL object is held by a smart pointer and each step goes
 * through require(), so a failure at any point throws and frees what was made before. The order
 * matters: names and public key first, then the extensions that refer to them, the signature last.
 */
#include "support/loopback/test_certificate.h"

#include <QDir>
#include <QFile>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// The freeing function is a template argument, so the deleter holds no state and a null pointer is
// never passed to it by unique_ptr.
template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* value) const { Free(value); }
};
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using Certificate = std::unique_ptr<X509, Deleter<X509_free>>;
using Extension = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO_free>>;

void require(bool done, const char* step)
{
    if (!done)
        throw std::runtime_error(std::string("test certificate: ") + step + " failed");
}

// The certificate stands as both issuer and subject in the context, as it signs itself. The "hash"
// value is computed from its public key, so the key must be set before this is called.
// X509_add_ext stores a copy, which is why the local extension is still freed here.
void addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const Extension extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    require(extension != nullptr && X509_add_ext(certificate, extension.get(), -1) == 1, value);
}

QByteArray pem(const std::function<int(BIO*)>& write)
{
    const Bio bio(BIO_new(BIO_s_mem()));
    require(bio && write(bio.get()) == 1, "PEM writing");
    char* data = nullptr;
    // `data` points into the BIO's own memory; the QByteArray copies it before the BIO is freed on
    // return.
    const long length = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, length);
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size(),
            "writing a PEM file");
}

} // namespace

TestCertificate writeSelfSignedCertificate(const QString& folder)
{
    const Key key(EVP_EC_gen("P-256"));
    require(key != nullptr, "key generation");

    const Certificate certificate(X509_new());
    require(certificate != nullptr, "certificate allocation");
    X509* cert = certificate.get();
    // X.509 versions count from zero: 2 means version 3, the one that allows extensions.
    require(X509_set_version(cert, 2) == 1, "version");
    require(ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) == 1, "serial number");
    // Starts an hour in the past, so that a clock slightly behind does not find the certificate
    // not yet valid.
    require(X509_gmtime_adj(X509_getm_notBefore(cert), -3600) != nullptr, "start of validity");
    require(X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600) != nullptr, "end of validity");
    // This name belongs to the certificate: it is filled in place and must not be freed.
    X509_NAME* name = X509_get_subject_name(cert);
    require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"),
                                       -1, -1, 0)
                == 1,
            "subject");
    require(X509_set_issuer_name(cert, name) == 1, "issuer");
    require(X509_set_pubkey(cert, key.get()) == 1, "public key");
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert, NID_ext_key_usage, "serverAuth");
    addExtension(cert, NID_subject_key_identifier, "hash");
    addExtension(cert, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    // Signs everything set above, so any later change would break the signature. It returns the
    // signature's length, hence "> 0" where the other calls are compared with 1.
    require(X509_sign(cert, key.get(), EVP_sha256()) > 0, "signature");

    const TestCertificate files { .certificateFile = QDir(folder).filePath(QStringLiteral("server-cert.pem")),
                                  .keyFile = QDir(folder).filePath(QStringLiteral("server-key.pem")) };
    writeFile(files.certificateFile, pem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert); }));
    writeFile(files.keyFile, pem([&](BIO* bio) {
                  return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
              }));
    return files;
}
