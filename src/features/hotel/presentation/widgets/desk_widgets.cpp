#include "features/hotel/presentation/widgets/desk_widgets.h"

#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

QPushButton* newReservationButton(const AppSession* session, QWidget* parent)
{
    if (!session || !session->can(QStringLiteral("hotel.create")))
        return nullptr;
    auto* button = new QPushButton(::tr(QStringLiteral("Nouvelle réservation")), parent);
    button->setObjectName(QStringLiteral("newReservationButton"));
    button->setProperty("variant", "filled");
    button->setIcon(appIcon(AppIconKind::add, AppTheme::light().onPrimary()));
    return button;
}

QStringList shownLineTexts(const QLayout* lines, const QStringList& labels)
{
    QStringList texts;
    for (int i = 0; i < lines->count(); ++i) {
        const QWidget* line = lines->itemAt(i)->widget();
        if (!line)
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(line)) {
            texts << label->text();
        } else if (const auto* empty = qobject_cast<const EmptyState*>(line)) {
            texts << empty->messageLabel()->text();
        } else {
            QStringList parts;
            for (const QString& name : labels)
                parts << line->findChild<QLabel*>(name)->text();
            texts << parts.join(QStringLiteral(" | "));
        }
    }
    return texts;
}
