#pragma once

// The checks of a backup file being imported, each of which has its own refusal: the file read in
// place before anything is copied (what its first page says, whether the key opens it, whether it
// is whole), then the private copy's own contents (every page and index consistent, and nothing
// in its schema that this program does not make).

#include <QHash>
#include <QString>

#include <optional>

struct sqlite3;

namespace ImportChecks {

// How the file at a path opens with a key statement's text (empty for a plain file), read in
// place without writing anything beside it.
enum class Opening {
    opens,       // its first page reads and the file holds every page it announces
    wrongKey,    // the first page does not decrypt: another key, or no database at all
    cut,         // the first page reads but announces more pages than the file holds
    unreadable,  // a plain database's header, then what no database holds
};
Opening probe(const QString& path, const QString& keyText);

// True when the file's first 512 bytes are all zeros: no database, encrypted or plain, begins so.
bool startsBlank(const QString& path);

// The triggers, views and indexes of a schema that its own statements created: name to its
// type and statement, blanks folded.
struct SchemaObject {
    QString type;
    QString sql;
    bool operator==(const SchemaObject&) const = default;
};
using SchemaObjects = QHash<QString, SchemaObject>;
SchemaObjects objectsOf(sqlite3* connection);

// The first object of `copy` that `own` does not hold as it stands (a trigger added, an index or
// a view changed); when `sameVersion`, also the first of `own` that `copy` lacks. Nothing when
// they agree.
std::optional<QString> disagreement(const SchemaObjects& copy, const SchemaObjects& own, bool sameVersion);

// Gives the private copy at `path` (opened with `keyText`, at this program's schema version) the
// ensured triggers, views and indexes as every opening does: what it lacks is made, what it holds
// under another definition is made again. The copy is left in rollback-journal mode, with nothing
// beside it. Throws on any refusal of the engine.
void ensureObjects(const QString& path, const QString& keyText);

// The engine's full check of every page, row and index entry: true when it answers "ok".
bool wholeAndConsistent(sqlite3* connection);

} // namespace ImportChecks
