#pragma once

// Per-computer document numbers: "<prefix>-<year>-<computer code>-<counter>", the counter
// left-padded to six digits, counted per establishment, document type, year and computer in
// `document_sequences`. Draw a number inside the transaction that writes the document: a
// rolled-back operation gives its number back.
//
// A counter can fall behind the documents (a restored copy brings back older counters, the
// account brings back numbers this computer issued after that copy): a number is never drawn
// while the document's own table holds it; the counter then moves past the highest number of its
// series that the table holds.
//
// A computer that took over another's identity (a restore of the other's copy) cannot know the
// numbers that the other issued after its copy until the account brings them back: it draws no
// number of the other's series until its first synchronisation has completed (the hold, see
// holdUntilSynced). While the account answers, the hold refuses to number, so that a run brings
// the series back first; while the last run found no account at all (SyncSettingKeys::unreachable),
// the computer numbers in a series of its own for the time of the hold: its code followed by
// "-HL" and a tag drawn at random for this hold ("FAC-2026-P01-HL3F9A2C-000001"): no computer's
// code has a hyphen, and another hold draws the same tag once in sixteen million.

#include "core/errors/failures.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

class AppDatabase;

// The refusal to number while the hold lasts; its message says why and that a synchronisation
// lifts it, so that a screen can offer one.
class NumberingHeld final : public BusinessException
{
public:
    explicit NumberingHeld(const QString& deviceCode);
};

class DocumentNumbering
{
public:
    explicit DocumentNumbering(AppDatabase& database);

    // The next number of the series; only the local calendar year of `when` is used. While the
    // hold lasts: the next number of the hold's own series when the account could not be reached,
    // else NumberingHeld (the caller's transaction then rolls back whole).
    QString next(const QDateTime& when, const QString& deviceCode, const QString& documentType,
                 const QString& establishmentId);

    // Moves every counter of `deviceCode` past the highest number of that code found in the
    // documents' tables, for every establishment, type and year (a counter never goes back).
    // Run after a restore and after the synchronisation that follows it.
    void catchUp(const QString& deviceCode);

    // Holds the numbering of this computer until a synchronisation completes after now: the
    // setting heldKey keeps the time of the last completed run seen at this moment ("" for none),
    // and the first draw that finds another time there catches the counters up (catchUp) and
    // lifts the hold. Written inside the caller's transaction.
    void holdUntilSynced();
    // Lifts the hold now (after the run that a restore waits for, the counters caught up).
    void lift();
    bool held();
    static inline const QString heldKey = QStringLiteral("numbering.held_until_sync");
    // The tag of the hold's own series, drawn with the hold.
    static inline const QString offlineTagKey = QStringLiteral("numbering.offline_tag");
    // The code that numbers in place of `deviceCode` while the hold lasts and the account cannot
    // be reached, or nothing (the hold then refuses to number).
    std::optional<QString> offlineCode(const QString& deviceCode);

    // "FAC" for "sale" …; a type outside the fixed list is its own name in upper case.
    static QString prefixOf(const QString& documentType);

    // Where each numbered document keeps its number: the table (with an establishment_id column,
    // and an index on it and the number) and the column. A type outside this list is counted by
    // its sequence alone.
    struct NumberColumn {
        const char* table;
        const char* column;
    };
    static const QHash<QString, NumberColumn>& numberColumns();

private:
    QString draw(const QDateTime& when, const QString& deviceCode, const QString& documentType,
                 const QString& establishmentId);
    // The highest counter of "<prefix>-<year>-<code>-" that the type's table holds for the
    // establishment; 0 when none (or the type has no table of its own).
    qint64 highestHeld(const QString& documentType, const QString& series, const QString& establishmentId);
    bool isHeld(const QString& documentType, const QString& number, const QString& establishmentId);
    void raiseTo(const QString& establishmentId, const QString& documentType, const QString& scope, qint64 number);

    AppDatabase& m_database;
};
