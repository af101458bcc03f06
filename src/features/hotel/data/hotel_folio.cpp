// The folio of a reservation, computed afresh on every read: its nights from the night plan, the
// tourist tax, the open charges of its stay and its deposits; and the products the hotel bills
// them under, looked up by SKU (the folio) or created when missing (the check-out).

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/sales/domain/sale_calculator.h"

#include "core/database/watched_query.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/utils/ids.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace {

// A room type becomes a SKU, the SKU leads to a product, and night segments, tourist tax and open
// charges become cart lines that the sale calculator totals. folio() only reads: it does without a
// product that is missing, while checkOut goes through nightProduct and touristTaxProduct, which
// insert it. Both form their lines with folioLines, so the folio and the bill are built the same
// way. Once the stay has its sale, folio() takes the total from that sale instead. Quantities are
// in thousandths: 1000 is one night or one unit.
const QString nightSkuPrefix = QStringLiteral("NUIT-");
const QString touristTaxSku = QStringLiteral("TAXE-SEJOUR");

// The plain letter of each accented lower-case letter a room type may carry; any other character
// is left for the dash rule.
QChar plainLetter(QChar c)
{
    // Built once, on the first call, then shared by later ones. It holds lower-case letters alone,
    // so the caller must lower the text first.
    static const QHash<QChar, QChar> letters = [] {
        QHash<QChar, QChar> map;
        const std::pair<const char16_t*, char16_t> groups[] = {
            { u"àâä", u'a' }, { u"éèêë", u'e' }, { u"îï", u'i' }, { u"ôö", u'o' }, { u"ùûü", u'u' }, { u"ç", u'c' },
        };
        // Each group maps all its accented letters to one plain letter; the inner loop stops at
        // the zero that ends the literal.
        for (const auto& [accented, plain] : groups)
            for (const char16_t* p = accented; *p; ++p)
                map.insert(QChar(*p), QChar(plain));
        return map;
    }();
    return letters.value(c, c);
}

} // namespace

int HotelService::billableNights(const QString& arrival, const QString& today)
{
    // A guest who leaves on the day of arrival still owes one night: a count of 0, or a negative
    // one when today is before the arrival, becomes 1.
    const int nights = HotelDay::nights(arrival, today);
    return nights <= 0 ? 1 : nights;
}

// Reduces a room type to the letters A to Z, digits and single dashes: " Suite Présidentielle"
// gives "SUITE-PRESIDENTIELLE". Types that differ only in case, accents or punctuation give the
// same part and so share one night product. Changing this rule would make existing night products
// unfindable under their SKU, and the next check-out would create new ones.
QString HotelService::skuPart(const QString& roomType)
{
    const QString lower = roomType.trimmed().toLower();
    QString part;
    bool dash = false;
    for (const QChar raw : lower) {
        const QChar c = plainLetter(raw);
        // Only unaccented Latin letters and digits pass. A letter missing from the table counts as
        // a separator: "Doña" gives "DO-A".
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            part += c;
            dash = false;
        } else if (!dash) {
            // The flag turns a whole run of other characters into one dash: "double / mer" gives
            // "double-mer".
            part += u'-';
            dash = true;
        }
    }
    // Runs are already collapsed, so there is at most one dash to remove at each end.
    if (part.startsWith(u'-'))
        part.remove(0, 1);
    if (part.endsWith(u'-'))
        part.chop(1);
    // A type that is empty or made of punctuation alone has nothing left here; the fallback keeps
    // the SKU from ending at its prefix.
    if (part.isEmpty())
        part = QStringLiteral("chambre");
    return part.toUpper();
}

std::optional<Product> HotelService::findProduct(const QString& establishmentId, const QString& sku)
{
    // A deleted product counts as missing, for the folio and for the check-out alike.
    return m_database.products().selectOne(QStringLiteral("establishment_id = ? AND sku = ? AND deleted_at IS NULL"),
                                           { establishmentId, sku });
}

// The reading side of nightProduct: same SKU, but nothing is created when no product has it.
std::optional<Product> HotelService::findNightProduct(const QString& establishmentId, const QString& roomType)
{
    return findProduct(establishmentId, nightSkuPrefix + skuPart(roomType));
}

Product HotelService::serviceProduct(const AppSession& session, const QString& sku, const QString& name,
                                     const QString& description)
{
    // An existing product is returned as it stands; the name and description passed in serve only
    // when it has to be created.
    if (std::optional<Product> found = findProduct(session.establishment.id, sku))
        return *found;
    const QDateTime now = m_clock.now();
    // Named by its SKU in the shop, not drawn: a check-out makes it when it is missing, and one
    // computer may lack it while the other holds it. Drawn from the check-out's own ids, it would
    // shift every id after it on one computer alone, and the two computers would bill one stay in
    // two sales.
    ProductsCompanion values = ProductsCompanion::insert(
        keyedId(m_database, QStringLiteral("products"), { QStringLiteral("establishment_id"), QStringLiteral("sku") },
                { session.establishment.id, sku }),
        session.establishment.id, name);
    values.sku = std::optional<QString>(sku);
    values.description = std::optional<QString>(description);
    values.productType = QStringLiteral("service");
    values.isStockable = false;
    // The price on the product is not used for billing: folioLines takes the segment's rate, and
    // touristTaxLine the tax setting.
    values.salePrice = 0;
    // Every other column at its default, the tax rate 0 included, whatever this computer's own
    // settings: two computers that make it apart write the same row. The business sets its rate
    // in the catalogue like any product's.
    values.createdAt = now;
    values.updatedAt = now;
    return m_writes.insert(m_database.products(), values, session.deviceId, HotelEntity::product);
}

// Finds or creates the product a night in this room type is billed under. The name keeps the room
// type as written by whichever call creates it, while the SKU uses the reduced form. Called within
// the check-out's transaction, so a product made for a departure that fails is undone with it.
Product HotelService::nightProduct(const AppSession& session, const QString& roomType)
{
    return serviceProduct(session, nightSkuPrefix + skuPart(roomType), QStringLiteral("Nuitée — ") + roomType,
                          QStringLiteral("Hébergement (créé par le module Hôtel)"));
}

Product HotelService::touristTaxProduct(const AppSession& session)
{
    return serviceProduct(session, touristTaxSku, QStringLiteral("Taxe de séjour"),
                          QStringLiteral("Taxe de séjour (créée par le module Hôtel)"));
}

std::vector<FolioDeposit> HotelService::deposits(const QString& reservationId)
{
    // Each table's columns get their own prefix, since names such as id occur in more than one of
    // them; fromRow reads them back by the same prefix. The order is oldest first, with rowid
    // settling equal times, and checkOut relies on it when it spreads the deposits over the total.
    const QString sql = QStringLiteral("SELECT %1, %2, %3 FROM hotel_deposits d JOIN standing_payments p ON p.id = d.payment_id "
                                       "JOIN payment_methods m ON m.id = p.payment_method_id "
                                       "WHERE d.reservation_id = ? ORDER BY julianday(d.created_at), d.rowid")
                            .arg(m_database.hotelDeposits().prefixedColumns(QStringLiteral("d")),
                                 m_database.payments().prefixedColumns(QStringLiteral("p")),
                                 m_database.paymentMethods().prefixedColumns(QStringLiteral("m")));
    std::vector<FolioDeposit> views;
    for (const SqlRow& row : m_database.customSelect(sql, { reservationId }))
        views.push_back({ HotelDeposit::fromRow(row, QStringLiteral("d")), Payment::fromRow(row, QStringLiteral("p")),
                          PaymentMethod::fromRow(row, QStringLiteral("m")) });
    return views;
}

// Keeps the order of deposits(). checkOut matches deposits, surpluses and refunds by position in
// this list.
std::vector<FolioDeposit> HotelService::heldDeposits(const QString& reservationId)
{
    std::vector<FolioDeposit> held;
    for (FolioDeposit& view : deposits(reservationId))
        if (view.deposit.status == HotelDepositStatus::held)
            held.push_back(std::move(view));
    return held;
}

std::vector<HotelCharge> HotelService::stayCharges(const QString& stayId, bool openOnly)
{
    // An open charge is neither billed nor cancelled. Without openOnly all the stay's charges come
    // back, for display. The fixed order matters at check-out, where the charge at position j is
    // tied to the sale item at the same position among the last lines.
    const QString where = openOnly ? QStringLiteral("stay_id = ? AND sale_id IS NULL AND cancelled_at IS NULL")
                                   : QStringLiteral("stay_id = ?");
    return m_database.hotelCharges().select(where, { stayId }, QStringLiteral("julianday(charge_date), rowid"));
}

// One line for the whole stay, or none when no tax is set. For 2 adults, 3 nights and a tax of
// 150, the quantity is 2 × 3 × 1000 = 6000, that is 6 units at 150. Without a product the line has
// an empty product id and no SKU.
std::optional<CartLine> HotelService::touristTaxLine(qint64 adults, qint64 nights, qint64 touristTax,
                                                    const std::optional<Product>& product)
{
    if (touristTax <= 0)
        return std::nullopt;
    return CartLine { .productId = product ? product->id : QString(),
                      .name = QStringLiteral("Taxe de séjour — %1 adulte(s) × %2 nuit(s)").arg(adults).arg(nights),
                      .sku = product ? product->sku : std::nullopt,
                      .quantity = adults * nights * 1000,
                      .unitPrice = touristTax };
}

qint64 HotelService::stayAmount(qint64 adults, qint64 nights, qint64 nightsAmount, qint64 touristTax)
{
    // The nights are already an amount, so they go in as a single unit at that price. With nights
    // at 9000 and the tax above, the lines are 9000 and 6 × 150 = 900. Charges of the stay are not
    // part of this figure.
    std::vector<CartLine> lines { { .name = QStringLiteral("Nuits"), .quantity = 1000, .unitPrice = nightsAmount } };
    if (std::optional<CartLine> tax = touristTaxLine(adults, nights, touristTax, std::nullopt))
        lines.push_back(std::move(*tax));
    return saleCalculator.compute(lines).total;
}

qint64 HotelService::listedAmount(const ReservationView& view, qint64 touristTax)
{
    // A billed amount wins over any estimate. Otherwise the planned dates and the stored expected
    // amount are used, without pricing the nights again.
    if (view.invoiced)
        return *view.invoiced;
    const HotelReservation& reservation = view.reservation;
    return stayAmount(reservation.adults, HotelDay::nights(reservation.checkIn, reservation.checkOut),
                      reservation.expectedAmount, touristTax);
}

// Turns the stay into cart lines in a fixed order: one per segment, then the tax if any, then the
// charges. checkOut finds the charges by counting back from the end: with 2 segments, a tax line
// and 3 charges, the first charge is at 6 - 3 = 3. Anything added after the charges would tie them
// to the wrong sale items.
std::vector<CartLine> HotelService::folioLines(const HotelReservation& reservation,
                                               const std::vector<NightSegment>& segments,
                                               const std::vector<HotelCharge>& openCharges,
                                               const std::function<std::optional<Product>(const QString& roomType)>& nightProductOf,
                                               const std::optional<Product>& taxProduct, qint64 touristTax)
{
    QStringList productIds;
    for (const HotelCharge& charge : openCharges)
        productIds << charge.productId;
    productIds.removeDuplicates();
    QHash<QString, Product> products;
    QHash<QString, std::vector<StockComponent>> components;
    // Products and their stock components are read together for all the charges, each id once;
    // with no charge both queries are skipped.
    if (!productIds.isEmpty()) {
        SqlParams params;
        for (const QString& id : productIds)
            params << id;
        for (Product& product :
             m_database.products().select(QStringLiteral("id IN (%1)").arg(boundMarkers(params.size())), params))
            products.insert(product.id, std::move(product));
        components = RestaurantService(m_database, m_clock, &m_sales).componentsFor(productIds);
    }

    std::vector<CartLine> lines;
    lines.reserve(segments.size() + openCharges.size() + 1);
    qint64 nights = 0;
    for (const NightSegment& segment : segments) {
        // The caller decides how a product is found. A missing one gives a tax rate of 0, the same
        // rate serviceProduct leaves on a product it creates.
        const std::optional<Product> product = nightProductOf(segment.room.roomType);
        lines.push_back({ .productId = product ? product->id : QString(),
                          .name = QStringLiteral("Chambre ") + segment.room.roomNumber + QStringLiteral(" (")
                              + segment.room.roomType + QStringLiteral(") — du ") + HotelDay::display(segment.from)
                              + QStringLiteral(" au ") + HotelDay::display(segment.to()),
                          .sku = product ? product->sku : std::nullopt,
                          .quantity = qint64(segment.nights) * 1000,
                          .unitPrice = segment.rate,
                          .taxRateBp = product ? product->taxRateBp : 0 });
        nights += segment.nights;
    }
    if (std::optional<CartLine> tax = touristTaxLine(reservation.adults, nights, touristTax, taxProduct))
        lines.push_back(std::move(*tax));
    for (const HotelCharge& charge : openCharges) {
        // Price, quantity, description and tax rate come from the charge itself, so later
        // catalogue changes do not alter them. SKU, stock flag and cost come from the product as
        // it is now; if its row is not found, the line is not stockable and costs 0.
        const auto product = products.constFind(charge.productId);
        const bool known = product != products.cend();
        lines.push_back({ .productId = charge.productId,
                          .name = charge.description,
                          .sku = known ? product->sku : std::nullopt,
                          .quantity = charge.quantity,
                          .unitPrice = charge.unitPrice,
                          .taxRateBp = charge.taxRateBp,
                          .isStockable = known && product->isStockable,
                          .unitCost = known ? product->purchasePrice : 0,
                          .components = components.value(charge.productId),
                          // Checked when it was charged: the departure never refuses for it.
                          .stockChecked = true });
    }
    return lines;
}

std::optional<StayFolio> HotelService::folio(const QString& reservationId)
{
    std::optional<ReservationView> view = reservationView(reservationId);
    if (!view)
        return std::nullopt;
    StayFolio folio { .view = std::move(*view) };
    const HotelReservation& reservation = folio.view.reservation;
    folio.stay = m_database.hotelStays().selectOne(QStringLiteral("reservation_id = ?"), { reservation.id });
    // All charges are kept for display, cancelled and billed ones included; the open ones are
    // picked out below for the total.
    if (folio.stay)
        folio.charges = stayCharges(folio.stay->id, false);
    if (folio.stay && folio.stay->saleId)
        folio.sale = m_database.sales().findById(*folio.stay->saleId);

    // In house, the nights run up to today, as at check-out. In other states the booked dates
    // count; checkOut stores the real departure in checkOut, so a closed stay still shows the
    // nights that were billed.
    const int nights = reservation.status == HotelReservationStatus::checkedIn
        ? billableNights(reservation.checkIn, today())
        : HotelDay::nights(reservation.checkIn, reservation.checkOut);
    std::vector<HotelCharge> open;
    std::copy_if(folio.charges.begin(), folio.charges.end(), std::back_inserter(open), isOpenCharge);
    folio.segments = planFor(reservation, nights);
    const qint64 tax = touristTax(reservation.establishmentId);

    if (folio.sale) {
        folio.total = folio.sale->totalAmount;
    } else {
        const std::optional<Product> taxProduct =
            tax >= 1 ? findProduct(reservation.establishmentId, touristTaxSku) : std::nullopt;
        const QString establishmentId = reservation.establishmentId;
        // Segments mostly share a room type: each type's night product is read once.
        QHash<QString, std::optional<Product>> nightProducts;
        const std::vector<CartLine> lines = folioLines(
            reservation, folio.segments, open,
            [&](const QString& roomType) {
                // A type without a product is remembered too, as an empty value, so it is not
                // looked up again for the next segment.
                auto known = nightProducts.constFind(roomType);
                if (known == nightProducts.cend())
                    known = nightProducts.insert(roomType, findNightProduct(establishmentId, roomType));
                return *known;
            },
            taxProduct, tax);
        folio.total = saleCalculator.compute(lines).total;
    }
    folio.deposits = deposits(reservation.id);
    // Nights are summed from the segments, as folioLines does for its tax line. These are whole
    // nights, not thousandths: 2 adults × 150 × 3 nights gives 900.
    qint64 segmentNights = 0;
    for (const NightSegment& segment : folio.segments)
        segmentNights += segment.nights;
    folio.touristTaxTotal = reservation.adults * tax * segmentNights;
    return folio;
}

WatchedQuery* HotelService::watchFolio(const QString& reservationId, QObject* parent)
{
    // The id does not narrow the watch: a change to another reservation's rows in these tables
    // triggers it as well.
    Q_UNUSED(reservationId);
    // The seven tables the folio is planned from, and those of what it shows besides: the guest's
    // name and phone, the tourist tax setting, the deposits' payment methods and the check-out
    // sale. Products are not followed: the folio's amounts never come from a product.
    return m_database.watchTables({ QStringLiteral("hotel_reservations"), QStringLiteral("hotel_stays"),
                                    QStringLiteral("hotel_charges"), QStringLiteral("hotel_deposits"), QStringLiteral("hotel_rooms"),
                                    QStringLiteral("hotel_room_moves"), QStringLiteral("hotel_seasons"), QStringLiteral("customers"),
                                    QStringLiteral("app_settings"), QStringLiteral("payment_methods"), QStringLiteral("sales") },
                                  parent);
}
