#pragma once

// Folders and files of the current user that no other account may read, plant links in, or
// swap: the data folders and the fallback start-up log, which may lie in a shared temporary
// folder.
//
//   Linux    folders are made with mode 0700 and files with 0600 from their first byte; an
//            existing folder is used only when it is a real folder (not a link) owned by the
//            user; a file is opened without following a link at its name.
//   Windows  the per-user folders (APPDATA, LOCALAPPDATA) are private to the account already;
//            the calls make the folder and append as usual.

#include <QByteArray>
#include <QString>

namespace PrivateFiles {

// Makes `base`/`relative` one folder at a time below `base` (which must exist and is not
// checked: it is the system's temporary folder or the user's own). Each folder made is private
// to the user; each one that exists must be a real folder owned by the user. False otherwise,
// with nothing changed in folders that are not the user's.
[[nodiscard]] bool makeOwnFolder(const QString& base, const QString& relative);

// Appends `bytes` to the regular file `path`, made private to the user when missing. Refuses
// (false) a link, a file of another user, or anything that is not a regular file at `path`,
// writing nothing through it.
[[nodiscard]] bool appendToOwnFile(const QString& path, const QByteArray& bytes);

// Restricts an existing folder or file to its owner (0700 for a folder, 0600 for a file).
// False when the mode cannot be changed.
bool restrictToOwner(const QString& path);

// Asks the system to put what was written to the file, or the names of the folder, on the disk
// before answering (fsync): a file is synced before it is renamed into place and its folder
// after, so a power cut leaves either the old file or the whole new one. On Windows a folder
// needs nothing (its names are journaled with the rename). False when the system refuses.
[[nodiscard]] bool syncToDisk(const QString& path);

} // namespace PrivateFiles
