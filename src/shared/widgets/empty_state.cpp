/*
 * Stacks an icon, a wrapping message and an optional button in one column, held in the vertical
 * middle by equal stretches above and below. The constructor builds it all; afterwards only the
 * message label can be reached from outside.
 */
#include "shared/widgets/empty_state.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EmptyState::EmptyState(AppIconKind icon, const QString& message, QPushButton* action, QWidget* parent)
    : QWidget(parent)
    , m_message(new QLabel(::tr(message), this))
{
    setObjectName(QStringLiteral("emptyState"));
    const QColor secondary = AppTheme::light().secondaryText();

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("emptyStateIcon"));
    QColor iconColor = secondary;
    iconColor.setAlphaF(0.7f);
    // The device pixel ratio keeps the icon sharp on a scaled screen: at a ratio of 2, the
    // 48-pixel icon is asked for at 96 pixels.
    image->setPixmap(appIcon(icon, iconColor).pixmap(QSize(48, 48), devicePixelRatioF()));
    image->setAlignment(Qt::AlignCenter);

    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    m_message->setProperty("role", "secondary");
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    layout->addStretch(1);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    // Full width, so that a long message wraps on lines of the whole area.
    layout->addWidget(m_message);
    if (action) {
        action->setParent(this);
        layout->addSpacing(6);
        layout->addWidget(action, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}
