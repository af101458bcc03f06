#pragma once

// The search fold (core/utils/text_fold.h) as the SQL function fold(text) of a connection:
// deterministic, so that triggers and the search statements may call it. A text of ASCII
// characters only is lower-cased byte by byte, without any conversion; NULL gives NULL. Every
// connection that writes products or the other searched tables registers it, since their search
// index triggers call it.

struct sqlite3;

// Registers fold() on `connection`; false when the engine refuses it.
bool registerTextFold(sqlite3* connection);
