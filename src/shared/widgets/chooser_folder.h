#pragma once

// Where a file chooser opens: the user's Documents folder (the program's working folder is the
// installation's, which nobody keeps files in), with a suggested file name when one is given.

#include <QString>

// The Documents folder, else the home folder; joined with `fileName` when it is not empty.
QString chooserStartPath(const QString& fileName = {});
