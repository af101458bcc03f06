#pragma once

// The process's memory as Linux tells it, for the benchmarks that report what a screen costs.

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

// A figure of the process's memory in MiB, from /proc/self/status: "VmHWM:" the peak resident
// set since the last reset, "VmRSS:" the current one, "RssAnon:" and "RssFile:" its anonymous
// and file-backed parts; 0 when it cannot be read.
inline double residentMiB(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak over from the current resident set (writing 5 to clear_refs).
inline void resetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
