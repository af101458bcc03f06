#pragma once

#include <QDateTime>

// The time source every service receives: the computer's current local time.
class SystemClock
{
public:
    QDateTime now() const { return QDateTime::currentDateTime(); }
};
