#pragma once

// The arguments the application receives: the process's command-line arguments without the
// program's own path, in order. Each is taken up to 32,767 UTF-16 units (the longest a Windows
// command line holds); one that is not valid UTF-16 then (an unpaired surrogate, as Windows lets
// a command line carry, or a pair cut by that limit) is passed as an empty text in its place, so
// that the others keep their positions. Accented and other characters stay as they are.

#include <QStringList>

inline constexpr qsizetype maxArgumentLength = 32'767;

// `processArguments` as QCoreApplication::arguments() gives them (the program's path first).
QStringList applicationArguments(const QStringList& processArguments);
