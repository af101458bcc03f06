// The stay's operations until they are built: each one refuses.

#include "features/hotel/data/hotel_service.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"

namespace {

// Throws on each call, and [[noreturn]] tells the compiler so: that is why the value-returning
// methods below can consist of this one call with no return statement. If it could return, they
// would run off their end, which is undefined behaviour.
[[noreturn]] void pending()
{
    throw BusinessException(tr(QStringLiteral("Opération du séjour pas encore disponible.")));
}

} // namespace

// The parameters are unnamed because none is read: a valid, an unknown and an empty id all lead to
// the same exception, not to an empty optional.
std::optional<StayFolio> HotelService::folio(const QString&) { pending(); }
// No query is created, so the QObject argument gains no child and the caller has no pointer to
// connect.
WatchedQuery* HotelService::watchFolio(const QString&, QObject*) { pending(); }
std::vector<CartLine> HotelService::folioLines(const HotelReservation&, const std::vector<NightSegment>&,
                                               const std::vector<HotelCharge>&,
                                               const std::function<std::optional<Product>(const QString&)>&,
                                               const std::optional<Product>&, qint64)
{
    pending();
}
// The caller gets an exception, not a 0 that could pass for a real count of nights.
int HotelService::billableNights(const QString&, const QString&) { pending(); }
QString HotelService::skuPart(const QString&) { pending(); }
std::optional<Product> HotelService::findProduct(const QString&, const QString&) { pending(); }
std::optional<Product> HotelService::findNightProduct(const QString&, const QString&) { pending(); }
Product HotelService::serviceProduct(const AppSession&, const QString&, const QString&, const QString&) { pending(); }
Product HotelService::nightProduct(const AppSession&, const QString&) { pending(); }
HotelCharge HotelService::addCharge(const AppSession&, const QString&, const QString&, qint64, qint64) { pending(); }
void HotelService::cancelCharge(const AppSession&, const QString&, const QString&) { pending(); }
HotelStay HotelService::stayOf(const QString&) { pending(); }
HotelDeposit HotelService::addDeposit(const AppSession&, const QString&, qint64, const QString&, const QString&)
{
    pending();
}
// Nothing runs before the throw: no sale, payment or status change is begun, so this call leaves
// nothing to undo.
CheckoutResult HotelService::checkOut(const AppSession&, const QString&, const std::vector<PaymentInput>&) { pending(); }
Payment HotelService::refund(const AppSession&, const Payment&, const PaymentMethod&, qint64, const QString&)
{
    pending();
}
std::optional<Sale> HotelService::cancelReservation(const AppSession&, const QString&, bool, const QString&, bool)
{
    pending();
}
Sale HotelService::retainDeposits(const AppSession&, const HotelReservation&, const std::vector<FolioDeposit>&, bool)
{
    pending();
}
void HotelService::moveRoom(const AppSession&, const QString&, const QString&, bool, const std::optional<qint64>&)
{
    pending();
}
