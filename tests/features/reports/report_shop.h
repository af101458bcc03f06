#pragma once

// A shop with a rich May 2024 and a plainer April 2024, written row by row, for the report tests.
// Every figure the reports give for it is worked out by hand in the tests. Dates are local times
// of the zone pinned by DoualaTime (+01:00 all year).

#include "core/security/app_session.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

class AppDatabase;

// Pins the process's time zone to Africa/Douala for its lifetime and gives the previous one back.
class DoualaTime final
{
public:
    DoualaTime();
    ~DoualaTime();

    DoualaTime(const DoualaTime&) = delete;
    DoualaTime& operator=(const DoualaTime&) = delete;

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

// A local moment of 2024.
QDateTime at(int month, int day, int hour = 12, int minute = 0);

// Writes the shop's rows for the session's establishment and organisation. A second user,
// "Paul Essomba", sells too.
void seedReportShop(AppDatabase& database, const AppSession& session);
