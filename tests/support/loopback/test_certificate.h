#pragma once

// A self-signed certificate for the loopback TLS tests, made with OpenSSL's libcrypto: an
// EC P-256 key and a certificate for "localhost" and 127.0.0.1, valid for a day, that is its
// own authority, so a client that trusts its file accepts the server and any other refuses it.

#include <QString>

struct TestCertificate {
    QString certificateFile;  // PEM
    QString keyFile;          // PEM, unencrypted
};

// Writes "server-cert.pem" and "server-key.pem" into `folder`. Throws std::runtime_error.
TestCertificate writeSelfSignedCertificate(const QString& folder);
