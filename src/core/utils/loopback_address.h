#pragma once

// Whether a secret may travel to an address: over HTTPS, or in plain HTTP only to this computer
// (the tests' loopback stand-ins). Shared by every client that sends a password or a token.

#include <QString>

class QUrl;

// True for this computer: "localhost", 127.0.0.0/8 and ::1 (case and brackets ignored).
bool isLoopbackHost(const QString& host);

// True when a password or a token may travel to `url`: HTTPS, or plain HTTP to this computer.
bool isEncryptedOrLoopback(const QUrl& url);
