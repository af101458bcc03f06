#pragma once

// File work shared by the copies of the database: streamed digests and copies, files private to
// the user from their first byte, and the names of the copies.
//
// A copy is always written under a temporary name ending in ".partiel" beside its final name and
// renamed only once complete, so a crash or a full disk never leaves a file under a backup name.
//
// Every call is synchronous and throws FileSystemError (with a French message naming the file)
// when the file system refuses.

#include <QDateTime>
#include <QString>

namespace BackupFiles {

// The suffix of a copy being written.
inline const QString partialSuffix = QStringLiteral(".partiel");

// The bytes read and digested at a time: files are never held whole in memory.
constexpr qint64 chunkBytes = 1 << 20;

// The SHA-256 of the file's bytes, read as a stream, as 64 lower-case hexadecimal characters.
QString sha256Of(const QString& path);

// The local date and time as the copies' names write it: ISO-8601 "yyyy-MM-ddTHH:mm:ss.zzz",
// then three more digits when `microseconds` (0 to 999) is not zero, every ":" and "." replaced
// by "-" (14:07:09.120 on 5 March 2026 gives "2026-03-05T14-07-09-120").
QString timeStamp(const QDateTime& at, int microseconds = 0);

// `folder`/`prefix` + time stamp + ".sqlite", the first such name that is taken neither by a file
// nor by a copy being written: two copies in the same millisecond differ by their microseconds.
QString freeName(const QString& folder, const QString& prefix, const QDateTime& at);

// Makes `folder` (with its parents) when missing and restricts it to the user (0700).
void ensurePrivateFolder(const QString& folder);

// Creates `path` new and empty, readable and writable by the user alone (0600) from the start;
// refuses when anything (a file, a link) is already at that name.
void createPrivateFile(const QString& path);

// Copies `source` into the new private file `target` (created as by createPrivateFile), a chunk
// at a time; the copy is flushed.
void copyInto(const QString& source, const QString& target);

// Removes the file when it exists; the folder's names are then synced to the disk.
void removeIfPresent(const QString& path);

// Renames `from` to `to`, replacing a file at `to`, durably: `from` is synced to the disk first
// and the folder of `to` after, so that after a power cut `to` is either as it was or all of
// `from`.
void renameOver(const QString& from, const QString& to);

// Writes `bytes` as the whole content of the private file `path`: written beside it as
// "<path>.ecriture", then renamed over it (renameOver), so it is never seen truncated.
void writeWhole(const QString& path, const QByteArray& bytes);

// Removes every file of `folder` whose name ends in ".partiel", or continues after it with "-" or
// "." (the engine's journal of a copy, a conversion's file): what an interrupted copy left.
void removeLeftovers(const QString& folder);

} // namespace BackupFiles
