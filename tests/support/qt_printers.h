#pragma once

// Readable failure output for Qt values in GoogleTest assertions. Every test file gets this
// header first (see ostrel_add_test), so that no test has to remember it.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* out) { *out << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QByteArray& value, std::ostream* out) { *out << '"' << value.toStdString() << '"'; }
inline void PrintTo(const QDate& value, std::ostream* out) { *out << value.toString(Qt::ISODate).toStdString(); }
inline void PrintTo(const QDateTime& value, std::ostream* out)
{
    *out << value.toString(Qt::ISODateWithMs).toStdString();
}
inline void PrintTo(const QVariant& value, std::ostream* out) { *out << value.toString().toStdString(); }
