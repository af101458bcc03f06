/*
 * Holds the statuses in one static list, which the membership test reads as well.
 */
#include "features/staff/domain/attendance_status.h"

namespace AttendanceStatus {

const QStringList& all()
{
    static const QStringList statuses { present, late, half, absent, leave };
    return statuses;
}

bool isKnown(const QString& status)
{
    return all().contains(status);
}

} // namespace AttendanceStatus
