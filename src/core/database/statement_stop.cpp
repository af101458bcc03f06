#include "core/database/statement_stop.h"

namespace {

// The flag of the innermost StatementStop alive on this thread, if any.
thread_local const std::atomic<bool>* current = nullptr;

} // namespace

StatementStop::StatementStop(const std::atomic<bool>& stopped)
    : m_outer(current)
{
    current = &stopped;
}

StatementStop::~StatementStop()
{
    current = m_outer;
}

bool StatementStop::requested()
{
    return current && current->load(std::memory_order_relaxed);
}
