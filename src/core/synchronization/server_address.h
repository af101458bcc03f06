#pragma once

// Where the account server may be: the product's own server by default; the rule on plain HTTP
// that both the engine's address check and the client apply is in core/utils/loopback_address.h.

#include "core/utils/loopback_address.h"

// The product's own account server, used while "sync.server_url" is absent.
inline constexpr const char* defaultAccountServerUrl = "https://compte.ostrel.app";
