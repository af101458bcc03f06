#pragma once

// Lets a worker's reading give the connection back at once when nobody waits for its outcome any
// more (the screen that asked for it was left): while a StatementStop lives on a thread, a
// statement that thread runs on the connection outside any transaction ends with the engine's
// interruption (a DatabaseError) within a few thousand engine steps of `stopped` being set, and
// so does every later one, instead of keeping the interface thread waiting on the lock.
// Statements inside a transaction always run to their end: a write is never cut half-way.

#include <atomic>

class StatementStop final
{
public:
    explicit StatementStop(const std::atomic<bool>& stopped);
    ~StatementStop();

    StatementStop(const StatementStop&) = delete;
    StatementStop& operator=(const StatementStop&) = delete;

    // Whether the calling thread's statements are to stop now.
    static bool requested();

private:
    const std::atomic<bool>* m_outer;
};
