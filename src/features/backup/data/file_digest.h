#pragma once

// The SHA-256 of a stream of bytes fed a piece at a time: copies of the database (a gigabyte and
// more) are digested as they are read or received, never held whole. OpenSSL's implementation,
// which uses the processor's SHA instructions: several times faster than Qt's on large files.

#include <QByteArrayView>
#include <QString>

#include <memory>

struct evp_md_ctx_st;

class FileDigest final
{
public:
    FileDigest();
    ~FileDigest();

    FileDigest(const FileDigest&) = delete;
    FileDigest& operator=(const FileDigest&) = delete;

    void addData(QByteArrayView bytes);
    // The digest of everything added, as 64 lower-case hexadecimal characters; ends the stream.
    QString hexResult();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> m_context;
};
