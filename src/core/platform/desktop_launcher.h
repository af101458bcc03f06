#pragma once

// Handing a file or an address to the desktop, which opens it with the program associated with its
// type (xdg-open on Linux, the shell's open action on Windows, both through QDesktopServices). The
// target travels as one URL, never as command text, so no character of a file name or link can act
// as shell syntax.
//
// Revealing a file shows it selected in the file manager: on Linux through the freedesktop
// file-manager interface on the session bus (org.freedesktop.FileManager1, ShowItems); on Windows
// through Explorer's select argument. Where neither is available the folder holding the file is
// opened instead, through open().
//
// Tests may set a process-wide recorder instead, which receives every target and opens nothing;
// resetting it gives the desktop back. Setting and reading are thread-safe.

#include <QString>
#include <QUrl>

#include <functional>

namespace DesktopLauncher {

// Opens `target`; false when the desktop refuses it (no handler, nothing started).
bool open(const QUrl& target);

// Shows the file at the absolute path `filePath` selected in the file manager, else opens its
// folder. False when neither could be started.
bool showInFileManager(const QString& filePath);

// From now on open() passes each target to `recorder` and returns its answer; an empty function
// gives the desktop back.
void recordInstead(std::function<bool(const QUrl&)> recorder);

} // namespace DesktopLauncher
