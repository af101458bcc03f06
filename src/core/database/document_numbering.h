#pragma once

// Per-computer document numbers: "<prefix>-<year>-<computer code>-<counter>", the counter
// left-padded to six digits, counted per establishment, document type, year and computer in
// `document_sequences`. Draw a number inside the transaction that writes the document: a
// rolled-back operation gives its number back.

#include <QDateTime>
#include <QString>

class AppDatabase;

class DocumentNumbering
{
public:
    explicit DocumentNumbering(AppDatabase& database);

    // The next number of the series; only the local calendar year of `when` is used.
    QString next(const QDateTime& when, const QString& deviceCode, const QString& documentType,
                 const QString& establishmentId);

    // "FAC" for "sale" …; a type outside the fixed list is its own name in upper case.
    static QString prefixOf(const QString& documentType);

private:
    QString draw(const QDateTime& when, const QString& deviceCode, const QString& documentType,
                 const QString& establishmentId);

    AppDatabase& m_database;
};
