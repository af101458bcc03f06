/*
 * Runs the confirmations one at a time, checking around each that the parent widget, which may be
 * destroyed meanwhile, still exists.
 */
#include "features/restaurant/presentation/widgets/party_questions.h"

#include "shared/widgets/confirm.h"

#include <QPointer>
#include <QWidget>

bool confirmEach(QWidget* place, const QStringList& questions)
{
    const QPointer<QWidget> guard(place);
    for (const QString& question : questions)
        if (!guard || !confirm(place, QStringLiteral("Confirmer"), question) || !guard)
            return false;
    return true;
}
