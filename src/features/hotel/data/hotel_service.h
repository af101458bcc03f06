#pragma once

// The hotel of an establishment: rooms and housekeeping, the room board, reservations with their
// availability and arrival, the night plan with seasons and the tourist tax, and the stay's
// folio, charges, deposits, endings and room moves. The implementation is split by
// responsibility: hotel_rooms.cpp, hotel_reservations.cpp, hotel_reservation_lists.cpp,
// hotel_pricing.cpp, and the stay's own files.
//
// Contract
//   - Every writing operation checks its permission first (PermissionDeniedException "Action non
//     autorisée (<code>)."), then its input, then runs one transaction (joining the caller's as a
//     savepoint): a refusal anywhere leaves every table, the document counters and the sync queue
//     as they were.
//   - Every write goes through TrackedWrites with the singular table name as entity, and each
//     writing operation records one audit entry.
//   - A room, reservation, stay or payment method of another establishment than the session's
//     counts as unknown: reading it for a write is a state error, as a missing row is.
//   - Days are "YYYY-MM-DD" texts (HotelDay); today is the local calendar day of the clock.
//   - The instance keeps no state besides its collaborators.
//
// Refusals (ValidationException unless said; BusinessException marked B):
//   "Le numéro de chambre est obligatoire.", "Le numéro de chambre ne doit pas dépasser 20
//   caractères.", "Le type de chambre est obligatoire.",
//   "La capacité doit être d'au moins une personne.", "Le prix de la nuit ne peut pas être
//   négatif.", "La chambre {a} existe déjà."                       createRoom, updateRoom
//   "État de chambre inconnu."; "La chambre {a} est occupée." (B); "La chambre {a} a {b}
//   réservation(s) à venir : déplacez-les avant de la retirer." (B)  setRoomStatus
//   "La chambre {a} est retirée de la vente." (B), "La chambre {a} est en maintenance." (B),
//   "La chambre {a} accueille au plus {b} personne(s)."        reservations, arrival, moves
//   "Dates invalides.", "Le départ doit être postérieur à l'arrivée (au moins une nuit).",
//   "L'arrivée ne peut pas être dans le passé.", "Nombre de personnes invalide.",
//   "Tarif invalide.", "La chambre {a} est déjà réservée du {b} au {c} ({d})." (B)
//                                                             createReservation, updateReservation
//   "Cette réservation est clôturée." (B), "L'arrivée d'un séjour en cours ne peut pas être
//   modifiée.", "Utilisez « Changer de chambre » pour un client déjà installé.", "Le départ
//   prévu ne peut pas être dans le passé."                    updateReservation
//   "Cette réservation n'attend pas d'arrivée." (B), "Arrivée prévue le {a} : avancez d'abord la
//   date de la réservation." (B), "La date de départ est dépassée : modifiez la réservation ou
//   constatez la non-présentation." (B), "La chambre {a} est encore occupée ({b})." (B)  checkIn
//   "Le nom de la saison est obligatoire.", "Dates invalides.", "La fin de saison précède son
//   début.", "Prix invalide.", "Cette période recouvre la saison « {a} »." (B)
//                                                             saveSeason, setSeasonActive
//   "Montant invalide."                                       setTouristTax

#include "features/hotel/domain/hotel_models.h"

#include "features/cash/data/cash_service.h"
#include "features/sales/data/held_money.h"
#include "features/sales/data/sales_service.h"
#include "features/sales/domain/sale_values.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

class HotelService final
{
public:
    // The database is borrowed and must outlive the service. `sales`, when given, is borrowed
    // too (the application's sale engine with its till hooks); else the service builds its own
    // over the same database. The cash service is always its own.
    explicit HotelService(AppDatabase& database, SystemClock clock = {}, SalesService* sales = nullptr);
    ~HotelService();

    // Today's hotel day.
    QString today() const;

    // ---- Rooms and the board ----

    // Not deleted and not withdrawn, by room number.
    std::vector<HotelRoom> rooms(const QString& establishmentId);
    // Every non-deleted room whatever its status, by room number; read with roomsOf.
    WatchedQuery* watchRooms(const QString& establishmentId, QObject* parent);
    static std::vector<HotelRoom> roomsOf(const WatchedQuery& query);
    // "hotel.update". Number and type trimmed, floor trimmed (blank: none), no notes; the number
    // unique among the establishment's live rooms (case-sensitive). Audit "create".
    HotelRoom createRoom(const AppSession& session, int capacity, const std::optional<QString>& floor,
                         const QString& number, qint64 price, const QString& type);
    // "hotel.update". The same checks, the room itself aside; establishment and status stay.
    // Audit "update".
    HotelRoom updateRoom(const AppSession& session, const QString& roomId, int capacity,
                         const std::optional<QString>& floor, const std::optional<QString>& notes,
                         const QString& number, qint64 price, const QString& type);
    // "hotel.update" for "maintenance" and "inactive", "hotel.validate" for "clean" and
    // "dirty". Audit "room_status".
    void setRoomStatus(const AppSession& session, const QString& roomId, const QString& status);
    // Re-runs after every change of rooms, reservations or customers; read with boardOf.
    WatchedQuery* watchBoard(const QString& establishmentId, QObject* parent);
    // One entry per sellable room in room-number order, for today's day read afresh.
    std::vector<RoomBoardEntry> boardOf(const QString& establishmentId);
    // The establishment's non-deleted customers (inactive ones included) by full name.
    std::vector<Customer> customers(const QString& establishmentId);

    // ---- Reservations ----

    // "hotel.create". Numbered "RES-<year>-<computer>-NNNNNN", priced by the night plan.
    // Audit "create".
    HotelReservation createReservation(const AppSession& session, const ReservationDraft& draft);
    // "hotel.create". A confirmed reservation changes freely (its arrival not into the past
    // unless unchanged); a checked-in one keeps its arrival, room and customer. Audit "update".
    HotelReservation updateReservation(const AppSession& session, const QString& reservationId,
                                       const ReservationDraft& draft);
    // "hotel.validate". Opens the stay; a late arrival moves the arrival day to today. Audit
    // "check_in".
    HotelStay checkIn(const AppSession& session, const QString& reservationId);
    // The open reservations of the room sharing a night with [arrival, departure), `except` aside.
    std::vector<HotelReservation> conflicts(const QString& roomId, const QString& arrival, const QString& departure,
                                            const std::optional<QString>& except = std::nullopt);
    // The sellable rooms, not in maintenance, free over the range, by room number.
    std::vector<HotelRoom> availableRooms(const QString& establishmentId, const QString& arrival,
                                          const QString& departure, const std::optional<QString>& except = std::nullopt);
    // The establishment's reservations with their room and customer, by arrival then room number:
    // with `from`/`to` those overlapping [from, to); with `statuses` those in them; with a search
    // that is not blank those whose customer name or phone, number or room number contains it
    // (a bound LIKE pattern: "%" and "_" typed stay wildcards). Read with reservationsOf. With
    // `rows`, only the first rows of that list (a screen's window).
    WatchedQuery* watchReservations(const QString& establishmentId, const std::optional<QStringList>& statuses,
                                    const std::optional<QString>& from, const std::optional<QString>& to,
                                    const QString& search, QObject* parent, std::optional<int> rows = std::nullopt);
    static std::vector<ReservationView> reservationsOf(const WatchedQuery& query);
    // The confirmed and checked-in reservations; read with todayMovementsOf.
    WatchedQuery* watchTodayMovements(const QString& establishmentId, QObject* parent);
    // The arrivals and departures due today or earlier, today taken at each call.
    std::vector<ReservationView> todayMovementsOf(const WatchedQuery& query) const;
    // One reservation with its room and customer; none when a row is missing.
    std::optional<ReservationView> reservationView(const QString& reservationId);

    // ---- Pricing, seasons and the tourist tax ----

    // The standard price night by night of a stay not yet booked.
    std::vector<NightSegment> quote(const QString& establishmentId, const QString& roomId, const QString& arrival,
                                    const QString& departure);
    // The plan of a stored reservation over `nights` nights from its arrival (at least one),
    // replaying its room moves by effective day then creation time; its negotiated rate with the
    // "fixed" plan. `knownRoom`, a room row the caller has already read, is not read again.
    std::vector<NightSegment> planFor(const HotelReservation& reservation, int nights,
                                      const HotelRoom* knownRoom = nullptr);
    // nights × rate summed over the segments.
    static qint64 sum(const std::vector<NightSegment>& segments);
    // The tourist tax's cart line of a stay: `adults` × `nights` at `touristTax` each, its tax
    // rate 0; none when the tax is 0.
    static std::optional<CartLine> touristTaxLine(qint64 adults, qint64 nights, qint64 touristTax,
                                                  const std::optional<Product>& product);
    // What a stay is billed before its charges, priced as the departure prices it: `nightsAmount`
    // (the nights' rates summed) and the tourist tax's line. Every amount a screen shows before
    // the departure comes from here or from the folio.
    static qint64 stayAmount(qint64 adults, qint64 nights, qint64 nightsAmount, qint64 touristTax);
    // What a line of a reservations list shows: the billed total once billed, else stayAmount of
    // its planned nights.
    static qint64 listedAmount(const ReservationView& view, qint64 touristTax);
    // The active, non-deleted seasons by start day.
    std::vector<HotelSeason> seasons(const QString& establishmentId);
    // Every non-deleted season by start day; read with seasonsOf.
    WatchedQuery* watchSeasons(const QString& establishmentId, QObject* parent);
    static std::vector<HotelSeason> seasonsOf(const WatchedQuery& query);
    // "hotel.update". A new season (none as id) or a change of one; active seasons of one room
    // type (none: every type) may not share a day. Audit "create" or "update".
    HotelSeason saveSeason(const AppSession& session, const std::optional<QString>& seasonId, const QString& name,
                           const std::optional<QString>& roomType, const QString& startDay, const QString& endDay,
                           qint64 price);
    // "hotel.update". Activating applies the overlap rule. Audit "enable" or "disable".
    void setSeasonActive(const AppSession& session, const QString& seasonId, bool active);
    // Per adult and night; 0 when absent or unreadable.
    qint64 touristTax(const QString& establishmentId);
    // "settings.update". Audit "tourist_tax" on the establishment.
    void setTouristTax(const AppSession& session, qint64 amount);

    // ---- The stay: folio, charges, deposits, endings and room moves ----
    //
    // Refusals of the stay's operations (ValidationException unless said; BusinessException B):
    //   "Quantité invalide.", "Le client n'est pas en séjour." (B), "Prix invalide.", the
    //   prescription rule's and the dish stock rule's (B, restaurant/data/dish_stock.h) addCharge
    //   "Le motif est obligatoire.", "Prestation déjà facturée ou annulée." (B)          cancelCharge
    //   "Montant invalide.", "Cette réservation est clôturée." (B), "Ouvrez une session de caisse
    //   avant d'encaisser des espèces." (B)                                               addDeposit
    //   "Le client n'est pas en séjour." (B), "Ouvrez une session de caisse pour rembourser des
    //   espèces." (B), "Espèces insuffisantes dans la caisse." (B), and the sale engine's own
    //                                                                                     checkOut
    //   "Le motif est obligatoire.", "Seule une réservation confirmée (client non arrivé) peut être
    //   annulée." (B), "La non-présentation se constate à partir du jour d'arrivée prévu." (B),
    //   the refund's and the sale engine's                                                cancelReservation
    //   "Tarif invalide.", "Cette réservation est clôturée." (B), the room check's, the
    //   availability check's, "La chambre {a} est occupée." (B)                           moveRoom
    // A product, charge, reservation or payment method that is missing or of another
    // establishment is a state error.

    // The folio of a reservation; none when the reservation, its room or its customer is missing.
    // Reads only: nothing is created (night and tax products are looked up).
    std::optional<StayFolio> folio(const QString& reservationId);
    // Re-runs after every change of the seven tables the folio is planned from (reservations,
    // stays, charges, deposits, rooms, moves, seasons) and of those of what it shows besides
    // (customers, settings with the tourist tax, payment methods, sales); read with folio.
    WatchedQuery* watchFolio(const QString& reservationId, QObject* parent);
    // The cart lines of a folio, in this order: one per segment (the night product of the room
    // slept in, or none), the tourist tax when above 0 (its tax rate always 0), then the open
    // charges at their own price and rate, a dish with its recipe's ingredients.
    std::vector<CartLine> folioLines(const HotelReservation& reservation, const std::vector<NightSegment>& segments,
                                     const std::vector<HotelCharge>& openCharges,
                                     const std::function<std::optional<Product>(const QString& roomType)>& nightProductOf,
                                     const std::optional<Product>& taxProduct, qint64 touristTax);
    // Nights from the arrival to today, at least 1.
    static int billableNights(const QString& arrival, const QString& today);
    // The SKU suffix of a room type ("Suite Junior" gives "SUITE-JUNIOR", only blanks or
    // symbols give "CHAMBRE").
    static QString skuPart(const QString& roomType);
    // The establishment's first live product with exactly this SKU.
    std::optional<Product> findProduct(const QString& establishmentId, const QString& sku);
    // The product "NUIT-" + skuPart(roomType).
    std::optional<Product> findNightProduct(const QString& establishmentId, const QString& roomType);
    // Found by SKU in the session's establishment, else created as a service sold at 0, not
    // stockable (entity "product"). Inside the caller's transaction.
    Product serviceProduct(const AppSession& session, const QString& sku, const QString& name,
                           const QString& description);
    // "Nuitée — <type>", SKU "NUIT-<skuPart>".
    Product nightProduct(const AppSession& session, const QString& roomType);
    // "hotel.create". A charge of a product of the establishment on the in-house stay of the
    // reservation: the product's name and tax rate, the typed price, now. Audit "add_charge".
    HotelCharge addCharge(const AppSession& session, const QString& reservationId, const QString& productId,
                          qint64 quantity, qint64 unitPrice);
    // "hotel.cancel". An open charge takes the trimmed reason and now. Audit "cancel_charge".
    void cancelCharge(const AppSession& session, const QString& chargeId, const QString& reason);
    // The reservation's stay in the establishment when it is in house; else "Le client n'est
    // pas en séjour." (B).
    HotelStay stayOf(const QString& establishmentId, const QString& reservationId);
    // "hotel.create". On a confirmed or in-house reservation: an incoming payment of the
    // customer (reference typed, else "Arrhes <number>"), a cash movement "hotel_deposit" when
    // the method affects cash, and a held deposit. Audit "deposit".
    HotelDeposit addDeposit(const AppSession& session, const QString& reservationId, qint64 amount,
                            const QString& paymentMethodId, const QString& reference);
    // "hotel.validate" and "sales.create". The nights up to today (at least one), the tourist
    // tax and the open charges as one sale for the customer, the held deposits as prepayments
    // oldest first, each surplus paid back by its deposit's method (the charges' stock was checked
    // when they were charged and is not checked again: the guest can always leave); then the deposits
    // "applied", the charges given their sale lines by position, the stay closed, the departure
    // and expected amount rewritten, the room "dirty". Audit "check_out".
    CheckoutResult checkOut(const AppSession& session, const QString& reservationId,
                            const std::vector<PaymentInput>& payments);
    // "hotel.cancel". Cancels or declares a no-show of a confirmed reservation (a no-show from
    // its arrival day on); its held deposits are refunded in full or kept. Audit "cancel" or
    // "no_show". Returns the retention sale when one was made.
    std::optional<Sale> cancelReservation(const AppSession& session, const QString& reservationId, bool noShow,
                                          const QString& reason, bool keepDeposits);
    // "sales.create". The one-line sale of the room type's night product that the held deposits
    // pay entirely (`heldTotal`, their amounts summed); the deposits become "retained".
    Sale retainDeposits(const AppSession& session, const HotelReservation& reservation,
                        const std::vector<FolioDeposit>& heldDeposits, qint64 heldTotal, bool noShow);
    // "hotel.validate". Moves a confirmed or in-house reservation to another room of the
    // establishment; the own room writes nothing. In house: a move row from today (rate kept,
    // or the new room's prices, or `rateAfter`), the expected amount planned again, the former
    // room "dirty". Before arrival: the room, and unless kept the rate plan, nightly rate and
    // expected amount. Audit "move_room".
    void moveRoom(const AppSession& session, const QString& reservationId, const QString& targetRoomId, bool keepRate,
                  const std::optional<qint64>& rateAfter);

private:
    // Every deposit of the reservation with its payment and method, oldest first.
    std::vector<FolioDeposit> deposits(const QString& reservationId);
    std::vector<FolioDeposit> heldDeposits(const QString& reservationId);
    // The stay's charges (open ones only, when asked) by charge date.
    std::vector<HotelCharge> stayCharges(const QString& stayId, bool openOnly);
    Product touristTaxProduct(const AppSession& session);

    // ---- end of the stay's operations ----

private:
    // The room `id` of the establishment; another establishment's or a missing one is a state error.
    HotelRoom room(const QString& establishmentId, const QString& id);
    // The room's "checked_in" reservation.
    std::optional<HotelReservation> inHouse(const QString& roomId);
    void checkRoomUsable(const HotelRoom& room, int persons);
    void validateRoom(const QString& number, const QString& type, int capacity, qint64 price);
    void uniqueRoomNumber(const QString& establishmentId, const QString& number, const std::optional<QString>& except);

    void validateDates(const QString& arrival, const QString& departure);
    void ensureAvailable(const HotelRoom& room, const QString& arrival, const QString& departure,
                         const std::optional<QString>& except);
    // The reservation `id` of the establishment; another's or a missing one is a state error.
    HotelReservation reservation(const QString& establishmentId, const QString& id);
    Customer customer(const QString& establishmentId, const QString& id);

    std::vector<NightSegment> plan(const QString& arrival, const QString& establishmentId, int nights,
                                   const QString& startRoomId, const std::optional<qint64>& fixedRate,
                                   const std::vector<HotelRoomMove>& moves = {},
                                   const HotelRoom* knownRoom = nullptr);
    static std::optional<qint64> seasonRate(const std::vector<HotelSeason>& activeSeasons, const QString& roomType,
                                            const QString& day);
    void checkSeasonOverlap(const QString& establishmentId, const std::optional<QString>& except,
                            const std::optional<QString>& roomType, const QString& startDay, const QString& endDay);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    DocumentNumbering m_numbering;
    CashService m_cash;
    HeldMoney m_held;
    std::unique_ptr<SalesService> m_ownSales;
    SalesService& m_sales;
};
