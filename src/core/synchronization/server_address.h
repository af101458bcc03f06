#pragma once

// Where the account server may be: the product's own server by default, and a rule on plain
// HTTP shared by the address check of the engine and the client itself.

#include <QString>

class QUrl;

// The product's own account server, used while "sync.server_url" is absent.
inline constexpr const char* defaultAccountServerUrl = "https://compte.ostrel.app";

// True for this computer: "localhost", 127.0.0.0/8 and ::1 (case and brackets ignored).
bool isLoopbackHost(const QString& host);

// True when a password or a token may travel to `url`: HTTPS, or plain HTTP to this computer.
bool isEncryptedOrLoopback(const QUrl& url);
