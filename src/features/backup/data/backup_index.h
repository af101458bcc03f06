#pragma once

// The list of copies kept beside the copies themselves, so that it outlives the database whose
// `backups` table lists them: a restore brings back an older table, a crash can fall between a
// copy's last rename and its row. Each complete copy "<name>.sqlite" has a card
// "<name>.sqlite.fiche" (JSON: id, kind, digest, size, establishment, computer, time), written
// durably before the copy takes its name; the table is brought back in line with the folder at
// every start (settle). The cards sit in the sub-folder ".fiches", so that the backups folder
// itself holds only copies.
//
//   card and copy, no row      the row is written from the card (same id and time);
//   copy without a card        registered from its own bytes, the kind read from its name
//                              ("ostrel-import-…" an import, "ostrel-…" a manual copy); the
//                              copies before an upgrade stay unlisted;
//   card without its copy      the card is removed (an interrupted copy, or a file deleted by
//                              hand, whose row then fails its check as before);
//   card that cannot be read   (not JSON, a field of the wrong type) set aside as
//                              "<card>.illisible" and its copy registered from its own bytes;
//                              the start says so once (BackupIndex::setAside).
//
// The table names each copy by its file name alone, read in the backups folder of the run: a
// data folder moved to another disk, account or computer keeps its list. Rows written with a
// whole path by earlier versions are read by their file name as well.

#include "core/database/generated/sync_tables.h"

#include <QString>

class AppDatabase;

namespace BackupIndex {

inline const QString cardSuffix = QStringLiteral(".fiche");

// The card of the copy at `copyPath`.
QString cardOf(const QString& copyPath);

// What the table stores for the copy at `path`: its file name.
QString storedName(const QString& path);

// The copy that a row's `file_path` names, in `folder` (the backups folder of this run), whether
// the row holds a file name or an older whole path.
QString fileIn(const QString& folder, const QString& stored);

// The card of `row`, whose copy is at row.filePath (which need not exist yet).
void writeCard(const Backup& row);

// Brings `backups` in line with the copies of `folder` (see above). With `rebuild`, every row is
// first removed, so that the table lists exactly the folder's copies (after a restore, whose
// table is the copy's). Never throws for what the folder holds: the names of the cards set aside
// are returned, so that the start says so once; a failure of the database itself passes on.
QStringList settle(AppDatabase& database, const QString& folder, bool rebuild);

// The sentence the start shows for the cards that `settle` set aside; empty for none.
QString setAsideNotice(const QStringList& cards);

} // namespace BackupIndex
