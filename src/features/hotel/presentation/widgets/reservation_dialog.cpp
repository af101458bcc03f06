/*
 * Edits one reservation, new or existing, and writes it through HotelService. The form's state
 * lives in members: the controls write to them, and changes to the days, room, party, plan or rate
 * end in redraw(), which derives the labels, the enabled states and the expected amount. New days
 * run through applyRange, loadRooms, applyRoomRate and requote, in that order. Customers, rooms,
 * quote and tourist tax arrive later from background calls, whose answers are dropped once the
 * dialog is closed. save() builds a draft from the members and accepts the dialog only when the
 * service returned an id.
 */
#include "features/hotel/presentation/widgets/reservation_dialog.h"

#include "features/hotel/application/housekeeping_question.h"
#include "features/hotel/data/hotel_service.h"
#include "features/hotel/presentation/hotel_labels.h"
#include "features/hotel/presentation/widgets/stepper.h"

#include "features/customers/presentation/widgets/customer_picker.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/typed_days.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/period_picker_dialog.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/session_money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QProgressBar* busyBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    // An empty range makes Qt show a moving bar without a percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(6);
    return bar;
}

// A caption above `field`, in one column.
QWidget* captioned(QLabel* caption, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    // Adding them to the layout makes both widgets children of the box, so hiding or switching the
    // box takes them along.
    column->addWidget(caption);
    column->addWidget(field);
    return box;
}

} // namespace

const QStringList& ReservationDialog::sources()
{
    // The text itself is the stored value, and the first entry is the default of a new
    // reservation. The combo box is filled in this order, so its index is an index into this list.
    static const QStringList list { QStringLiteral("Comptoir"), QStringLiteral("Téléphone"),
                                    QStringLiteral("Agence de voyage"), QStringLiteral("En ligne"),
                                    QStringLiteral("Entreprise") };
    return list;
}

// The base class is initialised before the members, so the title reads `view` before it is moved
// into m_view. The body must use m_view from there on.
ReservationDialog::ReservationDialog(AppContext& context, std::optional<ReservationView> view,
                                     std::optional<QString> roomId, std::optional<QString> arrivalDay, QWidget* parent)
    : StandardDialog(view ? ::tr(QStringLiteral("Réservation {a}"), { { QStringLiteral("a"), view->reservation.reservationNumber } })
                          : ::tr(QStringLiteral("Nouvelle réservation")),
                     parent)
    , m_context(context)
    , m_view(std::move(view))
    , m_today(context.service<HotelService>().today())
{
    setObjectName(QStringLiteral("reservationDialog"));
    setMinimumWidth(560);
    const AppSession& session = context.requireSession();
    const AppTheme& theme = AppTheme::light();

    // Opening: the create mode starts from the proposed day when it is not past, else today; the
    // edit modes start from the stored reservation, the stored rate never replaced by a price.
    if (!m_view) {
        // A missing or invalid proposal falls back to today as well. The days are strings compared
        // as text, which holds as long as their form sorts by date.
        m_arrival = arrivalDay && HotelDay::isValid(*arrivalDay) && *arrivalDay >= m_today ? *arrivalDay : m_today;
        m_departure = HotelDay::add(m_arrival, 1);
        // May be empty or name a room that is not free; loadRooms settles that once the list is
        // there.
        m_roomId = roomId;
        m_source = sources().front();
    } else {
        const HotelReservation& reservation = m_view->reservation;
        m_arrival = reservation.checkIn;
        m_departure = reservation.checkOut;
        m_roomId = reservation.roomId;
        m_customer = m_view->customer;
        m_adults = int(reservation.adults);
        m_children = int(reservation.children);
        m_source = reservation.source;
        // Counts the stored rate as typed, which keeps applyRoomRate from writing the room's price
        // over it.
        m_rateTyped = true;
        m_standardPlan = reservation.ratePlan == HotelRatePlan::standard;
    }

    // Customer: read only in house; else the picker once the customers are loaded.
    m_customerStack = new QStackedWidget(this);
    auto* loadingCustomers = captioned(new QLabel(::tr(QStringLiteral("Client")), this), busyBar(this), this);
    m_customerShown = new QLineEdit(this);
    m_customerShown->setObjectName(QStringLiteral("customerShown"));
    m_customerShown->setReadOnly(true);
    m_picker = new CustomerPicker(context, this);
    auto* pickerCaption = fieldLabel(::tr(QStringLiteral("Client *")), m_picker, this);
    // The order of the pages matters, as they are chosen by number: 0 while loading, 1 the picker,
    // 2 the read-only name.
    m_customerStack->addWidget(loadingCustomers);
    m_customerStack->addWidget(captioned(pickerCaption, m_picker, this));
    m_customerStack->addWidget(captioned(fieldLabel(::tr(QStringLiteral("Client")), m_customerShown, this), m_customerShown, this));
    if (inHouse()) {
        m_customerShown->setText(m_customer ? m_customer->fullName : QString());
        m_customerStack->setCurrentIndex(2);
    }
    if (m_customer)
        m_picker->setSelected(m_customer);

    m_dates = new QPushButton(this);
    m_dates->setObjectName(QStringLiteral("datesButton"));
    m_dates->setIcon(appIcon(AppIconKind::calendar, theme.primary()));
    m_dates->setAutoDefault(false);

    m_adultsStepper = new Stepper(::tr(QStringLiteral("Adultes")), m_adults, 1, this);
    m_adultsStepper->setObjectName(QStringLiteral("adultsStepper"));
    m_childrenStepper = new Stepper(::tr(QStringLiteral("Enfants")), m_children, 0, this);
    m_childrenStepper->setObjectName(QStringLiteral("childrenStepper"));

    m_roomStack = new QStackedWidget(this);
    m_room = new QComboBox(this);
    m_room->setObjectName(QStringLiteral("roomChoice"));
    m_roomHint = new QLabel(this);
    m_roomHint->setObjectName(QStringLiteral("roomHint"));
    m_roomHint->setProperty("role", "hint");
    // Page 0 is the busy bar and page 1 the choice; redraw() switches between them by
    // m_loadingRooms.
    m_roomStack->addWidget(busyBar(this));
    m_roomStack->addWidget(captioned(fieldLabel(::tr(QStringLiteral("Chambre *")), m_room, this), m_room, this));

    m_negotiated = new QCheckBox(::tr(QStringLiteral("Tarif négocié (le même chaque nuit)")), this);
    m_negotiated->setObjectName(QStringLiteral("negotiatedSwitch"));
    // The box is the opposite of m_standardPlan. It is set before its signal is connected, so the
    // handler does not run during construction.
    m_negotiated->setChecked(!m_standardPlan);
    auto* planHint = new QLabel(::tr(QStringLiteral("Sinon : prix de la chambre, saisons comprises")), this);
    planHint->setProperty("role", "hint");

    m_rate = new QLineEdit(this);
    m_rate->setObjectName(QStringLiteral("rateField"));
    m_rate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (m_view)
        m_rate->setText(rateText(m_view->reservation.nightlyRate));
    m_rateCaption = fieldLabel(QString(), m_rate, this);
    m_rateHint = new QLabel(::tr(QStringLiteral("Prix de la chambre et des saisons")), this);
    m_rateHint->setProperty("role", "hint");
    auto* rateRow = new QHBoxLayout;
    rateRow->setContentsMargins(0, 0, 0, 0);
    rateRow->addWidget(m_rate, 1);
    rateRow->addWidget(new QLabel(currentCurrency(&session).symbol, this));
    auto* rateBox = new QWidget(this);
    auto* rateColumn = new QVBoxLayout(rateBox);
    rateColumn->setContentsMargins(0, 0, 0, 0);
    rateColumn->setSpacing(2);
    rateColumn->addWidget(m_rateCaption);
    rateColumn->addLayout(rateRow);
    rateColumn->addWidget(m_rateHint);

    m_sourceChoice = new QComboBox(this);
    m_sourceChoice->setObjectName(QStringLiteral("sourceChoice"));
    m_sourceChoice->addItems(sources());
    // A stored source that is not in the list gives -1 and leaves the box blank; m_source keeps
    // it, and it is saved unchanged unless another one is picked.
    m_sourceChoice->setCurrentIndex(m_source ? int(sources().indexOf(*m_source)) : -1);

    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setTabChangesFocus(true);
    m_notes->setPlaceholderText(::tr(QStringLiteral("Lit bébé, arrivée tardive…")));
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 2 + 16);
    if (m_view)
        m_notes->setPlainText(m_view->reservation.notes.value_or(QString()));

    m_amount = new QLabel(this);
    m_amount->setObjectName(QStringLiteral("expectedAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_amount->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold; color: %1;").arg(AppTheme::brandOrange().name()));

    m_checkIn = new QCheckBox(::tr(QStringLiteral("Client présent : enregistrer l'arrivée maintenant")), this);
    m_checkIn->setObjectName(QStringLiteral("checkInNow"));

    // Layout, top to bottom.
    auto* customerRow = new QHBoxLayout;
    customerRow->addWidget(m_customerStack, 1);
    body()->addLayout(customerRow);
    body()->addWidget(m_dates);
    auto* party = new QHBoxLayout;
    party->addWidget(m_adultsStepper);
    party->addWidget(m_childrenStepper);
    body()->addLayout(party);
    body()->addWidget(m_roomStack);
    body()->addWidget(m_roomHint);
    body()->addWidget(m_negotiated);
    body()->addWidget(planHint);
    auto* rateAndSource = new QHBoxLayout;
    rateAndSource->addWidget(rateBox, 1);
    rateAndSource->addWidget(captioned(fieldLabel(::tr(QStringLiteral("Origine")), m_sourceChoice, this), m_sourceChoice, this), 1,
                             Qt::AlignTop);
    body()->addLayout(rateAndSource);
    body()->addWidget(captioned(fieldLabel(::tr(QStringLiteral("Remarques")), m_notes, this), m_notes, this));
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(new QLabel(::tr(QStringLiteral("Montant prévu")), this));
    amountRow->addWidget(m_amount, 1);
    body()->addLayout(amountRow);
    body()->addWidget(m_checkIn);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(QString(), "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ReservationDialog::save);
    connect(m_picker, &CustomerPicker::customerChosen, this, &ReservationDialog::chooseCustomer);
    connect(m_dates, &QPushButton::clicked, this, &ReservationDialog::pickDates);
    connect(m_adultsStepper, &Stepper::stepped, this, [this](int value) {
        m_adults = value;
        redraw();
    });
    connect(m_childrenStepper, &Stepper::stepped, this, [this](int value) {
        m_children = value;
        redraw();
    });
    // `activated` reports the user's choices only, not the changes made by redrawRooms. The index
    // is valid for m_rooms because the items are added in that order.
    connect(m_room, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(m_rooms.size()))
            chooseRoom(m_rooms[std::size_t(index)].id);
    });
    connect(m_negotiated, &QCheckBox::toggled, this, [this](bool on) {
        m_standardPlan = !on;
        redraw();
    });
    // `textEdited` is not emitted by setText, so filling in the room's price does not count as
    // typing.
    connect(m_rate, &QLineEdit::textEdited, this, [this] {
        m_rateTyped = true;
        redraw();
    });
    connect(m_sourceChoice, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < int(sources().size()))
            m_source = sources()[index];
    });
    connect(m_checkIn, &QCheckBox::toggled, this, [this] { redraw(); });

    // Comes last because redraw() and the answers of the loads touch widgets created all through
    // the constructor.
    redraw();
    loadCustomers();
    loadRooms();
    loadTouristTax();
}

ReservationDialog::~ReservationDialog() = default;

// True while editing a stay whose guest has checked in. The customer is then shown read only, the
// room choice is disabled and the arrival is kept; the departure can still move.
bool ReservationDialog::inHouse() const
{
    return m_view && m_view->reservation.status == HotelReservationStatus::checkedIn;
}

// Looks in the last list loaded, so the result is null before the first answer or when the chosen
// room is not in that list. The pointer leads into m_rooms and dies when the list is replaced;
// copy the room to keep it longer.
const HotelRoom* ReservationDialog::room() const
{
    if (!m_roomId)
        return nullptr;
    for (const HotelRoom& candidate : m_rooms)
        if (candidate.id == *m_roomId)
            return &candidate;
    return nullptr;
}

QString ReservationDialog::rateText(qint64 amountMinor) const
{
    return moneyInput(m_context.currentSession(), amountMinor);
}

// QDialog's accept() and reject() both end here. The flag is set first, so an answer that comes in
// later finds the dialog closed and leaves it alone.
void ReservationDialog::done(int result)
{
    m_closed = true;
    StandardDialog::done(result);
}

void ReservationDialog::loadCustomers()
{
    HotelService& service = m_context.service<HotelService>();
    const QString shop = m_context.requireSession().establishment.id;
    // The work holds the service by reference, so the service must outlive the call; the shop's id
    // is copied.
    runInBackground(
        this, [&service, shop] { return service.customers(shop); },
        [this](std::vector<Customer> customers) {
            if (m_closed)
                return;
            m_customers = std::move(customers);
            m_customersLoaded = true;
            m_picker->setCustomers(m_customers);
            // In house the read-only name stays in front, although the picker has its list.
            if (!inHouse())
                m_customerStack->setCurrentIndex(1);
        });
}

// A failure is ignored on purpose of the empty handler below: m_touristTax keeps its value and the
// form stays usable.
void ReservationDialog::loadTouristTax()
{
    HotelService& service = m_context.service<HotelService>();
    const QString shop = m_context.requireSession().establishment.id;
    runInBackground(
        this, [&service, shop] { return service.touristTax(shop); },
        [this](qint64 tax) {
            if (m_closed)
                return;
            m_touristTax = tax;
            redraw();
        },
        [](const QString&) {});
}

void ReservationDialog::loadRooms()
{
    m_loadingRooms = true;
    redraw();
    // Numbers the request so that only the latest answer counts. If the days change twice,
    // requests 1 and 2 are under way; when 1 answers last, it no longer equals m_roomsAsked and is
    // dropped.
    const int asked = ++m_roomsAsked;
    HotelService& service = m_context.service<HotelService>();
    const QString shop = m_context.requireSession().establishment.id;
    // Copied, since the members can change while the request runs.
    const QString arrival = m_arrival;
    const QString departure = m_departure;
    // Names the reservation being edited, whose own stay would otherwise count against its room.
    const std::optional<QString> ignored = m_view ? std::optional<QString>(m_view->reservation.id) : std::nullopt;
    runInBackground(
        this, [&service, shop, arrival, departure, ignored] { return service.availableRooms(shop, arrival, departure, ignored); },
        [this, asked](std::vector<HotelRoom> rooms) {
            if (m_closed || asked != m_roomsAsked)
                return;
            m_rooms = std::move(rooms);
            m_loadingRooms = false;
            // First drops a room that is no longer offered, then proposes the first one in the
            // list. With an empty list no room remains, and save() refuses the form.
            if (!room())
                m_roomId.reset();
            if (!m_roomId && !m_rooms.empty())
                m_roomId = m_rooms.front().id;
            // The items are rebuilt before applyRoomRate, whose closing redraw() brings the choice
            // back in place of the busy bar.
            redrawRooms();
            applyRoomRate();
        },
        [this, asked](const QString& text) {
            if (m_closed || asked != m_roomsAsked)
                return;
            // Cleared on failure too, or the busy bar would stay and the save button remain
            // disabled.
            m_loadingRooms = false;
            redraw();
            showNotice(this, text, { .kind = NoticeKind::error });
        });
}

// Runs after a change of room or of the room list. The quote prices the standard plan; the field
// receives the room's own price as a starting point, unless a rate was typed or stored.
void ReservationDialog::applyRoomRate()
{
    requote();
    if (const HotelRoom* chosen = room(); chosen && !m_rateTyped)
        m_rate->setText(rateText(chosen->pricePerNight));
    redraw();
}

void ReservationDialog::requote()
{
    if (!m_roomId)
        return;
    // The same numbering as for the rooms: a quote for earlier days or another room must not
    // replace a newer one.
    const int asked = ++m_quotesAsked;
    HotelService& service = m_context.service<HotelService>();
    const QString shop = m_context.requireSession().establishment.id;
    const QString roomId = *m_roomId;
    const QString arrival = m_arrival;
    const QString departure = m_departure;
    runInBackground(
        this, [&service, shop, roomId, arrival, departure] { return service.quote(shop, roomId, arrival, departure); },
        [this, asked, roomId](std::vector<NightSegment> segments) {
            // The room is compared as well because an empty room list resets m_roomId without a
            // new request; the number alone would still let the old quote in.
            if (m_closed || asked != m_quotesAsked || m_roomId != roomId)
                return;
            // Two nights at 5000 and one at 6000 make 16000, in minor units. The cast makes the
            // product 64 bits wide.
            qint64 total = 0;
            for (const NightSegment& segment : segments)
                total += qint64(segment.nights) * segment.rate;
            m_quote = total;
            redraw();
            // Emitted after redraw(), so a listener finds the new amount already shown.
            emit quoted();
        },
        // A failed quote leaves the last one shown; saving is not blocked by it.
        [](const QString&) {});
}

void ReservationDialog::chooseRoom(const QString& roomId)
{
    m_roomId = roomId;
    applyRoomRate();
}

void ReservationDialog::chooseCustomer(const Customer& customer)
{
    // Compared by id. A customer missing from the list is appended, and the picker receives the
    // longer list before the selection is set.
    const bool known = std::any_of(m_customers.begin(), m_customers.end(),
                                   [&customer](const Customer& row) { return row.id == customer.id; });
    if (!known) {
        m_customers.push_back(customer);
        m_picker->setCustomers(m_customers);
    }
    m_customer = customer;
    m_picker->setSelected(customer);
}

void ReservationDialog::pickDates()
{
    // An arrival that is kept or already past opens the range itself, since starting at today
    // would leave the current period outside it.
    const QDate earliest = HotelDay::toDate(inHouse() || m_arrival < m_today ? m_arrival : m_today);
    // The range ends with the second year after the earliest day's: from any day of 2030 it runs
    // to 31 December 2032.
    const QDate latest(earliest.year() + 2, 12, 31);
    // The dialog can be destroyed while the picker waits for an answer, so `self` is tested before
    // any member is read.
    const QPointer<ReservationDialog> self(this);
    const std::optional<DayPeriod> period =
        PeriodPickerDialog::ask(this, { .first = HotelDay::toDate(m_arrival), .last = HotelDay::toDate(m_departure) }, earliest, latest,
                                { .title = QStringLiteral("Arrivée et départ"),
                                  .confirm = QStringLiteral("Valider"),
                                  .firstLabel = QStringLiteral("Arrivée"),
                                  .lastLabel = QStringLiteral("Départ") },
                                // A departure on the arrival day is refused in the picker, which
                                // stays open; in house the arrival stays as it is.
                                [this](const DayPeriod& chosen) {
                                    requireDaysInOrder(inHouse() ? m_arrival : HotelDay::fromDate(chosen.first),
                                                       HotelDay::fromDate(chosen.last), ::tr(QStringLiteral("Arrivée")),
                                                       ::tr(QStringLiteral("Départ")), DayOrder::EndAfterStart);
                                });
    if (!self || m_closed || !period)
        return;
    applyRange(HotelDay::fromDate(period->first), HotelDay::fromDate(period->last));
}

void ReservationDialog::applyRange(const QString& first, const QString& last)
{
    // In house the first day picked is ignored.
    if (!inHouse())
        m_arrival = first;
    m_departure = last;
    // Keeps at least one night: an arrival and a departure both on the 10th become the 10th to the
    // 11th.
    if (m_departure <= m_arrival)
        m_departure = HotelDay::add(m_arrival, 1);
    // Both the free rooms and the price depend on the days, and the quote follows once the rooms
    // are in.
    loadRooms();
}

qint64 ReservationDialog::expectedAmount() const
{
    const qint64 nights = HotelDay::nights(m_arrival, m_departure);
    // The quote already covers the whole stay, while a rate is multiplied by the nights: 3 nights
    // at 20000 make 60000. Until a first quote arrives, the standard plan uses the field's rate
    // too; text that cannot be read counts as 0.
    const qint64 nightsAmount = m_standardPlan && m_quote
        ? *m_quote
        : nights * parseMoney(m_context.currentSession(), m_rate->text()).value_or(0);
    // Priced as the departure bills it: the nights and the tourist tax of the party's adults. A
    // rate past what a sale can hold is refused at the save; until then the nights are shown.
    try {
        return HotelService::stayAmount(m_adults, nights, nightsAmount, m_touristTax);
    } catch (const BusinessException&) {
        return nightsAmount;
    }
}

bool ReservationDialog::checkInCounts() const
{
    // isHidden() reflects the setVisible() call in redraw(), whereas isVisible() would also be
    // false before the dialog is on screen. A tick left on a box that has since been hidden does
    // not count.
    return !m_checkIn->isHidden() && m_checkIn->isChecked();
}

void ReservationDialog::redrawRooms()
{
    const AppSession* session = m_context.currentSession();
    // Clearing and refilling moves the current index several times; the blocker keeps those steps
    // from being signalled.
    const QSignalBlocker blocker(m_room);
    m_room->clear();
    // Stays -1, no choice shown, when the chosen room is not in the list.
    int current = -1;
    for (const HotelRoom& candidate : m_rooms) {
        // The count before the item is added is the index it will get.
        if (m_roomId && candidate.id == *m_roomId)
            current = m_room->count();
        // A room to clean says so where it is chosen, before the question at the guest's arrival.
        const TranslationArguments args { { QStringLiteral("a"), candidate.roomNumber },
                                     { QStringLiteral("b"), candidate.roomType },
                                     { QStringLiteral("c"), candidate.capacity },
                                     { QStringLiteral("d"), formatMoney(session, candidate.pricePerNight) } };
        // One item per room, none skipped or sorted, because the handler of `activated` uses the
        // item's index in m_rooms.
        m_room->addItem(candidate.status == HotelRoomStatus::dirty
                            ? ::tr(QStringLiteral("{a} — {b} — {c} pers. — {d} — à nettoyer"), args)
                            : ::tr(QStringLiteral("{a} — {b} — {c} pers. — {d}"), args),
                        candidate.id);
    }
    m_room->setCurrentIndex(current);
    m_roomHint->setText(m_rooms.empty() ? ::tr(QStringLiteral("Aucune chambre libre sur ces dates."))
                                        : QString::number(m_rooms.size()) + QStringLiteral(" chambre(s) libre(s) sur la période"));
}

// Brings the widgets in line with the members and can be called at any time after construction. It
// leaves alone the room items, which redrawRooms rebuilds, and the text of the rate, which may be
// half typed.
void ReservationDialog::redraw()
{
    const AppSession* session = m_context.currentSession();
    m_dates->setText(::tr(QStringLiteral("Du {a} au {b}  ·  {c}"),
                          { { QStringLiteral("a"), HotelDay::withWeekday(m_arrival) },
                            { QStringLiteral("b"), HotelDay::withWeekday(m_departure) },
                            { QStringLiteral("c"), nightsLabel(int(HotelDay::nights(m_arrival, m_departure))) } }));
    m_adultsStepper->setValue(m_adults);
    m_childrenStepper->setValue(m_children);
    m_roomStack->setCurrentIndex(m_loadingRooms ? 0 : 1);
    m_roomHint->setVisible(!m_loadingRooms);
    m_room->setEnabled(!inHouse());
    m_rateCaption->setText(m_standardPlan ? ::tr(QStringLiteral("Tarif standard")) : ::tr(QStringLiteral("Tarif négocié par nuit *")));
    m_rateHint->setVisible(m_standardPlan);
    m_rate->setEnabled(!m_standardPlan);
    m_amount->setText(formatMoney(session, expectedAmount()));

    // Checking in at once makes sense only for a new reservation that starts today, and the
    // session needs the right to validate.
    const bool offerCheckIn = !m_view && m_arrival == m_today && session && session->can(QStringLiteral("hotel.validate"));
    // Has to come before the button's text, as checkInCounts() reads whether the box is hidden.
    m_checkIn->setVisible(offerCheckIn);
    if (m_view)
        m_save->setText(::tr(QStringLiteral("Enregistrer")));
    else
        m_save->setText(checkInCounts() ? ::tr(QStringLiteral("Réserver et installer")) : ::tr(QStringLiteral("Réserver")));
    // While the rooms load, m_rooms still belongs to the previous days, so saving waits for the
    // answer.
    m_save->setEnabled(!m_saving && !m_loadingRooms);
}

void ReservationDialog::save()
{
    // The button's state also serves as the guard against a second save or one during a load.
    if (!m_save->isEnabled())
        return;
    const AppSession& session = m_context.requireSession();
    // Empty both for the standard plan and for text that cannot be read, which is why the test
    // below looks at the plan again.
    const std::optional<qint64> rate = m_standardPlan ? std::nullopt : parseMoney(&session, m_rate->text());
    if (!m_customer || !room() || (!m_standardPlan && !rate)) {
        showNotice(this, ::tr(QStringLiteral("Client, chambre et tarif sont obligatoires.")), { .kind = NoticeKind::error });
        return;
    }
    // Taken from the members before any question is asked, so the draft is what the form held at
    // the click. m_roomId can be read because room() found it.
    const ReservationDraft draft { .customerId = m_customer->id,
                                   .roomId = *m_roomId,
                                   .checkIn = m_arrival,
                                   .checkOut = m_departure,
                                   .adults = m_adults,
                                   .children = m_children,
                                   .nightlyRate = rate,
                                   .ratePlan = m_standardPlan ? HotelRatePlan::standard : HotelRatePlan::fixed,
                                   .source = m_source,
                                   .notes = m_notes->toPlainText() };
    // Read once here, so the question and the check-in after the write follow the same decision.
    const bool thenCheckIn = checkInCounts();
    // Asked before anything is written: declined, the form stays as typed.
    if (thenCheckIn) {
        // A copy, because room() points into m_rooms, which may be replaced while the question is
        // open.
        const HotelRoom chosen = *room();
        const QPointer<ReservationDialog> asking(this);
        // The order counts: the question runs first, then `asking` tells whether the dialog still
        // exists, and only then may m_closed be read.
        if (!installDespiteHousekeeping(this, chosen) || !asking || m_closed)
            return;
    }
    // Set before redraw(), which disables the button for as long as the write lasts.
    m_saving = true;
    redraw();
    HotelService& service = m_context.service<HotelService>();
    const QPointer<ReservationDialog> self(this);
    std::optional<QString> id;
    if (m_view) {
        const QString reservationId = m_view->reservation.id;
        // An id that stays empty means the write did not succeed; the dialog then remains open
        // with its contents.
        id = runGuarded(this, [&] { return service.updateReservation(session, reservationId, draft).id; });
    } else {
        id = runGuarded(this, [&] { return service.createReservation(session, draft).id; });
        if (id && thenCheckIn) {
            // The reservation exists whatever the check-in's outcome: the dialog closes with it and
            // the refusal goes with the result, for the reservation screen to show.
            try {
                service.checkIn(session, *id);
            } catch (...) {
                // The exception can be fetched only inside the handler. Nothing is rethrown, so a
                // refused check-in still reaches accept() below.
                m_checkInRefusal = guardedFailureText(std::current_exception());
            }
        }
    }
    // `self` is tested first, since m_closed belongs to a dialog that may be gone.
    if (!self || m_closed)
        return;
    m_saving = false;
    redraw();
    if (id) {
        // Stored before accept(), so code that reacts to the closing already finds the id.
        m_savedId = id;
        accept();
    }
}
