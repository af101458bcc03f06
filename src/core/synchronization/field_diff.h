#pragma once

// One field on which the two versions of a conflicting row differ, as the conflict dialog shows
// it: the column, its label and the display text of each side.

#include <QString>

struct FieldDiff {
    QString column;  // SQL name of the column
    QString label;   // shown as it stands in both interface languages
    QString local;   // display text of this computer's value
    QString remote;  // display text of the other computer's value

    bool operator==(const FieldDiff&) const = default;
};
