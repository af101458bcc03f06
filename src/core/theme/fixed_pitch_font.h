#pragma once

#include <QFont>
#include <QStringList>

// A fixed-pitch type this machine really draws: the first of `preferred` that Qt reports as
// fixed-pitch, else the platform's fixed font when it is one, else DejaVu Sans Mono (which the
// program's packages install), else any fixed-pitch family installed. A family only counts when
// a font asked for by its name is drawn in it and is fixed-pitch: fontconfig's "monospace" may
// resolve to a family Qt does not measure as fixed (Noto Sans Mono), and an absent family falls
// back to another one.
QFont fixedPitchFont(const QStringList& preferred = {});
