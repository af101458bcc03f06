#pragma once

// Where the account server may be: the product's own server by default; the rule on plain HTTP
// that both the engine's address check and the client apply is in core/utils/loopback_address.h.

#include "core/utils/loopback_address.h"

#include <QString>

// The product's own account server.
inline constexpr const char* defaultAccountServerUrl = "https://compte.ostrel.app";

// The address used while "sync.server_url" is absent: the product's own server, unless the
// process named another in its place (thread-safe).
QString defaultAccountServerAddress();

// For test programs only, before anything reads the address: every computer that was never
// connected talks to `address` in place of the product's server (the test support gives a
// closed port on this computer, so that a screen left open never reaches a real server). An
// empty text gives the product's server back.
void replaceDefaultAccountServerAddress(const QString& address);
