/*
 * Copies the state, then overwrites what the changes hold; an empty optional means no change, so
 * lastResult can be replaced here but not emptied.
 */
#include "features/sync/application/sync_state.h"

SyncState SyncState::copyWith(const Changes& changes) const
{
    SyncState copy = *this;
    if (changes.config)
        copy.config = *changes.config;
    if (changes.pending)
        copy.pending = *changes.pending;
    if (changes.running)
        copy.running = *changes.running;
    if (changes.lastResult)
        copy.lastResult = changes.lastResult;
    if (changes.lastResultAt)
        copy.lastResultAt = changes.lastResultAt;
    if (changes.lastResultAutomatic)
        copy.lastResultAutomatic = *changes.lastResultAutomatic;
    if (changes.message)
        copy.message = changes.message;
    // Runs last, so it wins over a message given in the same changes.
    if (changes.clearMessage)
        copy.message.reset();
    return copy;
}
