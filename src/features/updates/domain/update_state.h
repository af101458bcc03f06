#pragma once

// What the update screens show: the newer release found, whether a check or an installation is
// under way, the share of the installer received and the last outcome. Immutable: every change
// makes the next state with copy().
//
// States (UpdateController performs each move):
//   idle ──check──▶ checking ──▶ idle with a release | idle "à jour" | idle with the failure
//   idle with a release ──install──▶ downloading (progress 0 → 1) ──▶ the program ends
//                                                                 └──▶ idle, release kept, failure
// A check and an installation never run together.

#include "features/updates/domain/app_release.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The fields a copy sets. `release`, `checking`, `downloading` and `checkedAt` keep their
// current value when not given; `progress` and `message` are always taken from here, so a copy
// that does not name them clears them. `clearRelease` drops the release whatever is given.
struct UpdateStateChange {
    std::optional<AppRelease> release;
    std::optional<bool> checking;
    std::optional<bool> downloading;
    std::optional<double> progress;
    std::optional<QString> message;
    std::optional<QDateTime> checkedAt;
    bool clearRelease = false;
};

struct UpdateState {
    std::optional<AppRelease> release;  // the newer release of the last successful check
    bool checking = false;
    bool downloading = false;           // download, verification and start of the installer
    std::optional<double> progress;     // 0 to 1; none while the size is unknown
    std::optional<QString> message;     // shown as it is (already translated where it must be)
    std::optional<QDateTime> checkedAt; // local end of the last successful check

    UpdateState copy(const UpdateStateChange& change) const;

    bool operator==(const UpdateState&) const = default;
};
