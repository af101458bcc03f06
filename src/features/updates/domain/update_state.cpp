/*
 * Derives the next state from the current one without altering it.
 */
#include "features/updates/domain/update_state.h"

UpdateState UpdateState::copy(const UpdateStateChange& change) const
{
    UpdateState next;
    next.release = change.clearRelease ? std::nullopt : change.release ? change.release : release;
    next.checking = change.checking.value_or(checking);
    next.downloading = change.downloading.value_or(downloading);
    next.checkedAt = change.checkedAt ? change.checkedAt : checkedAt;
    // No fallback here: a change naming only `checking` wipes the previous message.
    next.progress = change.progress;
    next.message = change.message;
    return next;
}
