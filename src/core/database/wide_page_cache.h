#pragma once

// Holds the connection's wide page cache for the lifetime of the object: a long read over much of
// the file (a report run on the worker) then decrypts each page once instead of again and again
// through the normal cache. The cache goes back to its normal size when the last holder ends.

class DatabaseConnection;

class WidePageCache final
{
public:
    explicit WidePageCache(DatabaseConnection& connection);
    ~WidePageCache();

    WidePageCache(const WidePageCache&) = delete;
    WidePageCache& operator=(const WidePageCache&) = delete;

private:
    DatabaseConnection& m_connection;
};
