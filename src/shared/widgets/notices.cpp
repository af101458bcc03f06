/*
 * Picks the overlay for a message, settles how long it lasts and puts a single NoticeView on
 * screen. Notices::of climbs from the asking widget to its overlay, show replaces the notice on
 * view with a new one, and showNotice chains the two. The current notice is tracked by NoticeView,
 * so a handle can be dropped as soon as show returns.
 */
#include "shared/widgets/notices.h"

#include "shared/widgets/notice_view.h"

using namespace std::chrono_literals;

namespace {

// Written by markNoticeOverlay and read by Notices::of. A widget without the property yields an
// invalid QVariant, which reads as false.
constexpr const char* overlayProperty = "noticeOverlay";

} // namespace

std::chrono::milliseconds noticeDuration(NoticeKind kind, bool hasActionLabel,
                                         std::optional<std::chrono::milliseconds> given)
{
    // The first match wins: an error with an action label gets 6000 ms, not 5000, and a given
    // duration is kept even when it is zero.
    if (given)
        return *given;
    if (kind == NoticeKind::error)
        return 6000ms;
    if (hasActionLabel)
        return 5000ms;
    return 2500ms;
}

QColor noticeColor(NoticeKind kind, const AppTheme& theme)
{
    switch (kind) {
    case NoticeKind::success:
        return AppTheme::success();
    case NoticeKind::info:
        return theme.primary();
    case NoticeKind::error:
        return theme.error();
    }
    return theme.primary();
}

Notices::Notices(QWidget* overlay, QWidget* place, AppTheme theme)
    : m_overlay(overlay)
    , m_place(place)
    , m_theme(std::move(theme))
{
}

Notices Notices::of(QWidget* place)
{
    QWidget* overlay = place;
    // Stops on `place` itself when it is marked or a window. A null place leaves the overlay null,
    // and show then does nothing.
    while (overlay && !overlay->isWindow() && !overlay->property(overlayProperty).toBool())
        overlay = overlay->parentWidget();
    // Only the light theme is ever shown.
    return Notices(overlay, place, AppTheme::light());
}

void Notices::show(const QString& message, NoticeOptions options) const
{
    // Tested before the current notice is closed, so a request from a hidden screen leaves the
    // notice on view alone.
    if (!m_overlay || !m_overlay->isVisible())
        return;
    if (NoticeView* previous = NoticeView::current())
        previous->closeNotice();

    const std::chrono::milliseconds duration =
        noticeDuration(options.kind, !options.actionLabel.isEmpty(), options.duration);
    auto* view = new NoticeView(m_overlay, NoticeView::Content { .message = message,
                                                                  .kind = options.kind,
                                                                  .duration = duration,
                                                                  .actionLabel = options.actionLabel,
                                                                  .onAction = std::move(options.onAction),
                                                                  .anchor = m_place },
                                m_theme);
    view->start();
}

NoticeView* Notices::current() { return NoticeView::current(); }

void showNotice(QWidget* place, const QString& message, NoticeOptions options)
{
    Notices::of(place).show(message, std::move(options));
}

void markNoticeOverlay(QWidget* widget)
{
    widget->setProperty(overlayProperty, true);
}
