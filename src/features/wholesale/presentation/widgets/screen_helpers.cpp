/*
 * Turns the session lookup that throws when nobody is signed in into a null or false answer, and
 * builds a wrapped label in the light theme's secondary colour.
 */
#include "features/wholesale/presentation/widgets/screen_helpers.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"

#include <QLabel>
#include <QLayout>

#include <stdexcept>

const AppSession* signedInSession(AppContext& context)
{
    try {
        return &context.requireSession();
    } catch (const std::logic_error&) {
        // Only std::logic_error is read as no session; other exceptions pass on to the caller.
        return nullptr;
    }
}

bool signedInCan(AppContext& context, const QString& permission)
{
    const AppSession* session = signedInSession(context);
    return session && session->can(permission);
}

QLabel* secondaryLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    return label;
}
