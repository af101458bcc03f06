#pragma once

// Notices: a short message shown on the current screen, one at a time in the whole process.
//
// A notice is a card inside its overlay (the nearest widget marked with markNoticeOverlay above
// the place it was asked from, else that place's window: the dialog for a dialog): the kind's
// icon, the message, an optional action button, "OK", and a bar that empties over the notice's
// duration. The card lies beside the place it was asked from, over none of the overlay's fields
// and buttons when it can, and over the least of its texts; never under another window opened
// over it (a question): it moves away when one opens. A dialog with no free room grows a strip
// under its content for it, its fields staying where they were, and gives it back at the close.
// Nothing else is covered: every click outside the card reaches what it was meant for, and the
// card's buttons never take the keyboard.
// It closes at the end of its duration, on "OK", on its action button (which closes first, then
// runs the action) or on a click outside the card (which goes on to its target); it closes once
// whichever comes first. Showing a notice removes the one on view at once.
//
// The message is shown as given: callers pass a text already translated with tr.

#include "core/theme/app_theme.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class NoticeView;

enum class NoticeKind { success, info, error };

struct NoticeOptions {
    NoticeKind kind = NoticeKind::success;
    // Empty: no action button.
    QString actionLabel;
    std::function<void()> onAction;
    // Absent: chosen by noticeDuration.
    std::optional<std::chrono::milliseconds> duration;
};

// The given duration, else 6 s for an error, else 5 s with an action label, else 2.5 s.
std::chrono::milliseconds noticeDuration(NoticeKind kind, bool hasActionLabel,
                                         std::optional<std::chrono::milliseconds> given = std::nullopt);

// The colour of a kind's icon and time bar in `theme`.
QColor noticeColor(NoticeKind kind, const AppTheme& theme);

// A handle on one screen's overlay; cheap, taken anew each time.
class Notices final
{
public:
    // The handle of the overlay above `place` (none for a null place).
    static Notices of(QWidget* place);

    // Shows the notice and returns at once; does nothing when the overlay has gone away or is
    // not on screen.
    void show(const QString& message, NoticeOptions options = {}) const;

    QWidget* overlay() const { return m_overlay; }

    // The notice on view in the whole process, or null.
    static NoticeView* current();

private:
    Notices(QWidget* overlay, QWidget* place, AppTheme theme);

    QPointer<QWidget> m_overlay;
    QPointer<QWidget> m_place;
    AppTheme m_theme;
};

// Notices::of(place).show(message, options).
void showNotice(QWidget* place, const QString& message, NoticeOptions options = {});

// Makes `widget` the overlay of the notices asked from inside it, in place of its window (a page
// area inside the shell's frame, for instance).
void markNoticeOverlay(QWidget* widget);
