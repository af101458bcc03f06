#include "features/hotel/presentation/new_reservation.h"

#include "features/hotel/presentation/widgets/reservation_dialog.h"

#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "shared/widgets/notices.h"

#include <QPointer>
#include <QWidget>

// When the check-in asked for with the creation was refused, the dialog still closed with the
// new reservation (it exists; saving again would be refused as a double booking): the refusal is
// shown over the reservation's screen, where the reservation can be looked at and dealt with.
void newReservation(AppContext& context, QWidget* place, const std::optional<QString>& roomId,
                    const std::optional<QString>& checkIn)
{
    const QPointer<QWidget> guard(place);
    std::optional<QString> saved;
    QString refusal;
    {
        ReservationDialog dialog(context, std::nullopt, roomId, checkIn, place);
        dialog.exec();
        saved = dialog.savedId();
        refusal = dialog.checkInRefusal();
    }
    if (!saved || !guard || !guard->isVisible())
        return;
    const QPointer<QWidget> root = guard->window();
    context.navigation().go(QStringLiteral("/hotel/reservation/") + *saved);
    if (!refusal.isEmpty() && root)
        showNotice(root, refusal, { .kind = NoticeKind::error });
}
