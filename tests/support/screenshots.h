#pragma once

// Pictures for review, in the build tree's artefacts folder, one subfolder per test program
// (artefacts/<program>/<name>), never in the sources.

#include <QString>

class QWidget;

// The path of `name` in this program's artefacts folder, which is made when missing.
QString artefactPath(const QString& name);

// Saves `widget`'s picture as `name` (a .png file name) after the pending events ran, and fails
// the test when nothing could be grabbed or saved, or when the picture is blank (one colour).
void saveScreenshot(QWidget* widget, const QString& name);
