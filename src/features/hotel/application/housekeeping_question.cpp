/*
 * Puts a yes-or-no question between a room marked dirty and the installation of a guest, and hands
 * the answer back to the caller without changing the room.
 */
#include "features/hotel/application/housekeeping_question.h"

#include "features/hotel/domain/hotel_models.h"

#include "core/i18n/translation.h"
#include "shared/widgets/confirm.h"

bool installDespiteHousekeeping(QWidget* place, const HotelRoom& room)
{
    // Any status other than dirty passes without a dialog.
    if (room.status != HotelRoomStatus::dirty)
        return true;
    return confirm(place, QStringLiteral("Chambre à nettoyer"),
                   ::tr(QStringLiteral("La chambre {a} est signalée à nettoyer. Installer quand même le client ?"),
                        { { QStringLiteral("a"), room.roomNumber } }),
                   QStringLiteral("Installer"), ConfirmDefault::ok);
}
