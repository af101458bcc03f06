/*
 * Lists an establishment's reservations in a table narrowed by a status chip and a search text.
 * Each new filter or search drops the table model and builds another around a fresh watched query,
 * while changes in the data reach the existing model. The list, the cell colours and row opening
 * all go through the current model pointer, which is null while a model is being replaced and
 * after a failed build. Opening a row navigates to that reservation's own page.
 */
#include "features/hotel/presentation/pages/reservations_page.h"

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/domain/hotel_models.h"
#include "features/hotel/presentation/hotel_labels.h"
#include "features/hotel/presentation/new_reservation.h"
#include "features/hotel/presentation/widgets/desk_widgets.h"

#include "core/errors/failure_text.h"
#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/list_panel.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/search_field.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/watched_table_model.h"

#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Position of "Statut" in the column list built by watch(), counting from 0; the two must move
// together, or the coloured chip lands on another column.
constexpr int statusColumn = 7;

} // namespace

// The order here is the order of the chips. "active" and "all" are not statuses:
// reservationStatusesFor() turns a key into the statuses to query. Labels are kept untranslated
// because the list is built once, and are translated when a chip is created.
const std::vector<ReservationFilter>& reservationFilters()
{
    static const std::vector<ReservationFilter> filters {
        { QStringLiteral("active"), QStringLiteral("En cours et à venir") },
        { HotelReservationStatus::confirmed, QStringLiteral("Confirmées") },
        { HotelReservationStatus::checkedIn, QStringLiteral("En séjour") },
        { HotelReservationStatus::checkedOut, QStringLiteral("Parties") },
        { HotelReservationStatus::cancelled, QStringLiteral("Annulées") },
        { HotelReservationStatus::noShow, QStringLiteral("Non présentées") },
        { QStringLiteral("all"), QStringLiteral("Toutes") },
    };
    return filters;
}

ReservationsPage::ReservationsPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("reservationsPage"));
    const AppSession* session = m_context.currentSession();
    QList<QWidget*> actions;
    m_new = newReservationButton(session, nullptr);
    // The button may be absent, in which case the header simply has no action.
    if (m_new) {
        connect(m_new, &QPushButton::clicked, this, &ReservationsPage::newReservationRequested);
        // The click goes through the page's own signal, so emitting that signal has the same
        // effect as pressing the button.
        connect(this, &ReservationsPage::newReservationRequested, this, [this] { newReservation(m_context, this); });
        actions << m_new;
    }

    auto* body = new ListPanel(AppIconKind::eventNote, QStringLiteral("Aucune réservation."));
    body->setSpacing(12);
    m_search = body->addSearch(QStringLiteral("Client, téléphone, n° de réservation, chambre"), QStringLiteral("reservationSearch"));
    m_search->setFixedWidth(320);
    auto* chips = new QWidget(body);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    for (const ReservationFilter& filter : reservationFilters()) {
        auto* chip = new QPushButton(::tr(filter.label), chips);
        chip->setObjectName(QStringLiteral("filterChip"));
        chip->setProperty("variant", "chip");
        chip->setCheckable(true);
        chip->setChecked(filter.key == m_filter);
        chip->setProperty("filterKey", filter.key);
        connect(chip, &QPushButton::clicked, this, [this, key = filter.key] { chooseFilter(key); });
        chipRow->addWidget(chip);
        m_chips << chip;
    }
    chipRow->addStretch(1);
    body->addFilter(chips, 1);

    m_list = body->list();
    m_list->usePlainTable();
    m_list->view()->setProperty("role", "card");
    m_list->view()->setObjectName(QStringLiteral("reservationsTable"));
    // Called for cells as they are drawn, possibly between two models, hence the test on the
    // pointer and the row count. The colour comes from the stored status, not from the translated
    // text of the cell.
    m_list->setCellLooks([this](int row, int column) {
        CellLook look;
        if (m_model && column == statusColumn && row < m_model->rowCount())
            look.chip = reservationStatusLook(m_model->lineAt(row).reservation.status).color;
        return look;
    });
    connect(m_list, &ListTable::activated, this, &ReservationsPage::openRow);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Réservations"), std::nullopt, actions, body, this));
    connect(m_search, &SearchField::searched, this, &ReservationsPage::watch);
    // Needs the search field, the list and the current filter, so it runs once all are in place.
    watch();
}

// Keeps one chip checked at a time, and starts a new query only when the key really changes.
void ReservationsPage::chooseFilter(const QString& key)
{
    // Done before the early return on purpose: clicking the chip that is already active unchecks
    // it, since it is checkable, and this loop checks it again.
    for (QPushButton* chip : m_chips)
        chip->setChecked(chip->property("filterKey").toString() == key);
    if (key == m_filter)
        return;
    m_filter = key;
    watch();
}

// Rebuilds the model for the current filter and search text. It serves the first load as well as
// each later change of either.
void ReservationsPage::watch()
{
    // The list lets go of the model before it is deleted. The pointer is then cleared, so that if
    // the build below throws, the other methods find null and not a deleted object.
    m_list->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        // A copy: the cells outlive a session change until the page is rebuilt.
        const auto held = std::make_shared<const AppSession>(session);
        HotelService& service = m_context.service<HotelService>();
        // Read with the list: a change of the tax shows once the list is watched again.
        const qint64 tax = service.touristTax(session.establishment.id);
        const Qt::Alignment end = Qt::AlignRight | Qt::AlignVCenter;
        // The order fixes the indexes used by statusColumn and fitColumns(). The date and amount
        // columns have a second function that gives the raw value beside the formatted text.
        std::vector<WatchedColumn<ReservationView>> columns {
            { QStringLiteral("N°"), [](const ReservationView& v) { return v.reservation.reservationNumber; } },
            { ::tr(QStringLiteral("Client")), [](const ReservationView& v) { return v.customer.fullName; } },
            { ::tr(QStringLiteral("Chambre")),
              [](const ReservationView& v) { return v.room.roomNumber + QStringLiteral(" — ") + v.room.roomType; } },
            { ::tr(QStringLiteral("Arrivée")), [](const ReservationView& v) { return HotelDay::display(v.reservation.checkIn); },
              Qt::AlignLeft | Qt::AlignVCenter, [](const ReservationView& v) { return v.reservation.checkIn; } },
            { ::tr(QStringLiteral("Départ")), [](const ReservationView& v) { return HotelDay::display(v.reservation.checkOut); },
              Qt::AlignLeft | Qt::AlignVCenter, [](const ReservationView& v) { return v.reservation.checkOut; } },
            { ::tr(QStringLiteral("Nuits")),
              [](const ReservationView& v) {
                  return HotelDay::nights(v.reservation.checkIn, v.reservation.checkOut);
              },
              end },
            { ::tr(QStringLiteral("Montant")),
              [held, tax](const ReservationView& v) { return formatMoney(held.get(), HotelService::listedAmount(v, tax)); },
              end, [tax](const ReservationView& v) { return HotelService::listedAmount(v, tax); } },
            { ::tr(QStringLiteral("Statut")),
              [](const ReservationView& v) { return ::tr(reservationStatusLook(v.reservation.status).label); } },
        };
        // The list is read a page at a time as the view scrolls.
        m_model = new WatchedTableModel<ReservationView>(
            [&service, establishment = session.establishment.id, statuses = reservationStatusesFor(m_filter),
             search = m_search->text()](int rows) {
                // The establishment, statuses and search text were copied when the model was
                // built, so a new filter needs another watch(); only the number of rows varies
                // from call to call.
                return service.watchReservations(establishment, statuses, std::nullopt, std::nullopt, search, nullptr, rows);
            },
            pageRows, std::move(columns), &HotelService::reservationsOf, this);
    } catch (...) {
        // Covers what is thrown while the model is being built, a missing session included.
        // Failures reported later by the running query come through onFailed below.
        m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        return;
    }
    m_model->onFailed([this](const QString& failure) {
        m_list->showFailure(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failure } }));
    });
    m_list->setModel(m_model);
    // Must follow setModel(): the header has no sections to size until a model provides the
    // columns.
    fitColumns();
}

// Sets the widths of columns 0, 1 and 2, which are the number, the customer and the room in the
// order given by watch(). It runs again after each rebuild of the model.
void ReservationsPage::fitColumns()
{
    // Widths by hand: sizing a column to its contents would measure every one of thousands of
    // lines. The number takes its full pattern and the room its longest "number — type" of the
    // establishment's rooms (a few); the customer takes what is left, never their room.
    QTableView* view = m_list->view();
    // Measured with the view's own font, so the widths follow the text as the table draws it.
    const QFontMetrics metrics(view->font());
    const int padding = 28;
    QHeaderView* header = view->horizontalHeader();
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->resizeSection(0, metrics.horizontalAdvance(QStringLiteral("RES-0000-WWW-000000")) + padding);
    // Starts from the heading, so the column is never narrower than its title. If the heading
    // measures 60 and the longest room 120, the candidates are 88 and 148, and 148 is kept.
    int room = metrics.horizontalAdvance(::tr(QStringLiteral("Chambre"))) + padding;
    std::vector<HotelRoom> rooms;
    try {
        if (const AppSession* session = m_context.currentSession())
            rooms = m_context.service<HotelService>().rooms(session->establishment.id);
    } catch (...) {
        // A list that cannot be read says so itself; the room column keeps its heading's width.
    }
    for (const HotelRoom& candidate : rooms)
        room = std::max(room, metrics.horizontalAdvance(candidate.roomNumber + QStringLiteral(" — ") + candidate.roomType) + padding);
    header->resizeSection(2, room);
}

QTableView* ReservationsPage::table() const
{
    return m_list->view();
}

std::vector<ReservationView> ReservationsPage::rows() const
{
    return linesOf(m_model);
}

// One text per exported row, the cells joined by " | ". Row 0 of the export is left out, so an
// export of four rows gives three texts.
QStringList ReservationsPage::rowTexts() const
{
    QStringList texts;
    const QList<QStringList> rows = m_list->exportRows();
    for (qsizetype index = 1; index < rows.size(); ++index)
        texts << rows[index].join(QStringLiteral(" | "));
    return texts;
}

// Ignores a row outside the current model, which may have shrunk or be absent after a failed
// build. For an id "abc" the target is "/hotel/reservation/abc".
void ReservationsPage::openRow(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    m_context.navigation().go(QStringLiteral("/hotel/reservation/") + m_model->lineAt(row).reservation.id);
}
