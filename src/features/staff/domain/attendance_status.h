#pragma once

// The attendance statuses of an employee on one day, stored as text, in the order of the status
// menu and of the day's count chips. A day without a row is not marked; that state is never stored.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace AttendanceStatus {

inline const QString present = QStringLiteral("present");
inline const QString late = QStringLiteral("late");
inline const QString half = QStringLiteral("half");
inline const QString absent = QStringLiteral("absent");
inline const QString leave = QStringLiteral("leave");

// The five statuses in their shown order.
const QStringList& all();

// True for one of the five, exactly as stored (letter case counts).
bool isKnown(const QString& status);

} // namespace AttendanceStatus
