/*
 * Polls through Qt Test; a condition already true returns without waiting.
 */
#include "support/wait.h"

#include <QTest>

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    return QTest::qWaitFor(condition, int(timeout.count()));
}
