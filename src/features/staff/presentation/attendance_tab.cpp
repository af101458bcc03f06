/*
 * Shows one day's attendance and turns clicks into marks. Two watched queries feed it: the
 * employee list handed in by the caller and a per-day attendance query that watchDay() replaces
 * whenever the day changes. A result change in either one runs rebuild(), which joins the two into
 * m_lines, resets the row count and draws the status chips. The list then asks lineOf() for each
 * row it shows, so m_lines and m_rows have to agree. Clicks go through mark() or allPresent() to
 * StaffService; neither edits m_lines, and the new state is shown when rebuild() next runs.
 */
#include "features/staff/presentation/attendance_tab.h"

#include "features/staff/data/staff_service.h"
#include "features/staff/domain/attendance_status.h"

#include "features/staff/presentation/staff_tab_parts.h"

#include "core/database/watched_query.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace {

// Builds the style sheet of a chip from one colour: text in the full colour, background and border
// in the same colour at the given opacities. Percentages become fractions, so for red 67, green
// 160, blue 71 a background of 10 gives rgba(67, 160, 71, 0.1).
QString tinted(const QColor& color, int backgroundPercent, int borderPercent)
{
    const auto rgba = [&color](int percent) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(percent / 100.0);
    };
    return QStringLiteral("color: %1; background: %2; border: 1px solid %3; border-radius: 12px; padding: 3px 10px; "
                          "font-weight: 600;")
        .arg(color.name(), rgba(backgroundPercent), rgba(borderPercent));
}

QString timeOf(const QDateTime& at)
{
    // The conversion to local time comes before formatting, so a moment stored in another time
    // zone reads as the hour on this machine.
    return at.toLocalTime().toString(QStringLiteral("HH:mm"));
}

} // namespace

StatusLook statusLook(const QString& status)
{
    using namespace AttendanceStatus;
    if (status == present)
        return { QColor(0x43, 0xA0, 0x47), AppIconKind::checkCircle, ::tr(QStringLiteral("Présent")) };
    if (status == late)
        return { QColor(0xF5, 0x7C, 0x00), AppIconKind::calendarToday, ::tr(QStringLiteral("En retard")) };
    if (status == half)
        return { QColor(0xAB, 0x47, 0xBC), AppIconKind::autorenew, ::tr(QStringLiteral("Demi-journée")) };
    if (status == absent)
        return { QColor(0xE5, 0x39, 0x35), AppIconKind::errorCircle, ::tr(QStringLiteral("Absent")) };
    if (status == leave)
        return { QColor(0x1E, 0x88, 0xE5), AppIconKind::eventBusy, ::tr(QStringLiteral("Congé")) };
    // Reached by an empty status as well as an unknown one. rebuild() counts both under an empty
    // key and asks for this look with it, so the grey chip and the grey lines stay in agreement.
    return { QColor(0x9E, 0x9E, 0x9E), AppIconKind::infoCircle, ::tr(QStringLiteral("Non pointé")) };
}

CountChip::CountChip(const StatusLook& look, int count, QWidget* parent)
    : QLabel(look.label + QStringLiteral(" : ") + QString::number(count), parent)
{
    setObjectName(QStringLiteral("countChip"));
    // A faint 10 % fill with a 25 % border, so the label in the full colour stays readable on it.
    setStyleSheet(tinted(look.color, 10, 25));
}

// `employees` belongs to the caller and is not deleted here, unlike m_attendance, which this tab
// replaces on each change of day. m_summary starts without a parent and is adopted when it is
// added to m_layout.
AttendanceTab::AttendanceTab(AppContext& context, WatchedQuery* employees, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_employees(employees)
    , m_day(SystemClock().today())
    , m_summary(new QVBoxLayout)
    , m_list(new ListTable(AppIconKind::checklist, QStringLiteral("Ajoutez d'abord des employés."), this))
    , m_rows(new TabRows(this))
{
    setObjectName(QStringLiteral("attendanceTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 12, 0, 0);
    m_layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    QToolButton* previous = arrowButton(AppIconKind::chevronLeft, QStringLiteral("previousDay"), QStringLiteral("Jour précédent"), this);
    connect(previous, &QToolButton::clicked, this, [this] { moveBy(-1); });
    m_dayLabel = new QLabel(this);
    m_dayLabel->setObjectName(QStringLiteral("dayLabel"));
    m_dayLabel->setProperty("role", "heading");
    QToolButton* next = arrowButton(AppIconKind::chevronRight, QStringLiteral("nextDay"), QStringLiteral("Jour suivant"), this);
    connect(next, &QToolButton::clicked, this, [this] { moveBy(1); });
    m_todayButton = new QPushButton(::tr(QStringLiteral("Aujourd'hui")), this);
    m_todayButton->setObjectName(QStringLiteral("todayButton"));
    m_todayButton->setProperty("variant", "text");
    connect(m_todayButton, &QPushButton::clicked, this, &AttendanceTab::showToday);
    header->addWidget(previous);
    header->addWidget(m_dayLabel);
    header->addWidget(next);
    header->addWidget(m_todayButton);
    header->addStretch(1);
    m_layout->addLayout(header);
    m_layout->addLayout(m_summary);
    // A view over the day's lines: they are painted, none is a widget of its own.
    m_list->setObjectName(QStringLiteral("attendanceList"));
    // The list holds no texts of its own: it calls back with a row number, and at() throws if that
    // number is outside m_lines. The count given to m_rows must therefore match m_lines.
    m_list->showCardLines([this](int row) { return lineOf(m_lines.at(static_cast<std::size_t>(row))); }, { .titleChips = false });
    m_list->setModel(m_rows);
    connect(m_list, &ListTable::linkClicked, this, &AttendanceTab::markArrivalOrDeparture);
    connect(m_list, &ListTable::menuRequested, this, &AttendanceTab::popMenu);
    m_layout->addWidget(m_list);
    auto* note = new QLabel(::tr(QStringLiteral("Absent : une journée retenue sur le salaire · Demi-journée : une demi-journée · "
                                                "Présent, en retard ou congé : aucune retenue.")),
                            this);
    note->setWordWrap(true);
    note->setProperty("role", "caption");
    m_layout->addWidget(note);
    m_layout->addStretch(1);

    connect(m_employees, &WatchedQuery::resultsChanged, this, &AttendanceTab::rebuild);
    // Has to come last: it sets the day label and the today button, then runs rebuild(), which
    // needs the list, the rows and the summary layout in place.
    watchDay();
}

bool AttendanceTab::isToday() const
{
    // The clock is read on each call, so a tab left open past midnight stops treating the day it
    // shows as today.
    return m_day == SystemClock().today();
}

void AttendanceTab::moveBy(int days)
{
    m_day = m_day.addDays(days);
    watchDay();
}

void AttendanceTab::showToday()
{
    m_day = SystemClock().today();
    watchDay();
}

// Brings the tab in line with m_day, so whatever changes m_day must call this afterwards. It
// rewrites the label, replaces the query and rebuilds at once rather than waiting for the new
// query's first signal.
void AttendanceTab::watchDay()
{
    const QString text = QLocale(I18n::localeName()).toString(m_day, QLocale::LongFormat);
    // Some languages write weekday names in lower case; only the first letter is raised, so
    // "lundi" becomes "Lundi" and the rest is kept as the locale gives it.
    m_dayLabel->setText(text.left(1).toUpper() + text.mid(1));
    m_todayButton->setVisible(!isToday());
    // Deleting the old query also drops its connection, so results for the day just left can no
    // longer trigger a rebuild. On the first call the pointer is null and delete does nothing.
    delete m_attendance;
    m_attendance = m_context.service<StaffService>().watchDay(m_context.requireSession().establishment.id,
                                                             CalendarDay::of(m_day), this);
    connect(m_attendance, &WatchedQuery::resultsChanged, this, &AttendanceTab::rebuild);
    rebuild();
}

// The single way to the service for one employee. The status is sent on each call, even when only
// a time is being marked; the two flags say whether this mark is also an arrival or a departure.
// The menu passes false for both.
void AttendanceTab::mark(const QString& employeeId, const QString& status, bool checkIn, bool checkOut)
{
    runGuarded(this, [&] {
        m_context.service<StaffService>().mark(m_context.requireSession(), employeeId, CalendarDay::of(m_day), status,
                                               { .checkIn = checkIn, .checkOut = checkOut });
    });
}

// Makes one service call per employee, all with the same day text. An arrival is asked for only
// when the day shown is today: filling in a past day marks people present without claiming that
// they arrived now.
void AttendanceTab::allPresent(const QStringList& employeeIds)
{
    const QString day = CalendarDay::of(m_day);
    runGuarded(this, [&] {
        for (const QString& id : employeeIds)
            m_context.service<StaffService>().mark(m_context.requireSession(), id, day, AttendanceStatus::present,
                                                   { .checkIn = isToday() });
    }, ::tr(QStringLiteral("{a} employé(s) pointé(s) présent(s)."), { { QStringLiteral("a"), employeeIds.size() } }));
}

// Joins the active employees with the day's rows, keeping the employees' order, then draws the
// chips. An employee without a row still gets a line, with an empty `row`; a row whose employee is
// not active is left out.
void AttendanceTab::rebuild()
{
    // Deleted later: the click that caused the rebuild may still be running in it.
    const RebuiltContent content(m_content, m_summary, this, QStringLiteral("attendanceContent"));
    QVBoxLayout* layout = content.layout();

    std::map<QString, StaffAttendanceData> rows;
    // Indexed by employee so that the join below is a lookup. emplace() keeps the first row if an
    // employee were to appear twice.
    for (const StaffAttendanceData& row : StaffService::attendanceOf(*m_attendance))
        rows.emplace(row.employeeId, row);
    m_lines.clear();
    for (const Employee& employee : activeEmployees(*m_employees)) {
        const auto found = rows.find(employee.id);
        m_lines.push_back({ employee, found == rows.end() ? std::nullopt : std::optional<StaffAttendanceData>(found->second) });
    }
    // After m_lines is filled, not before: the reset tells the view how many rows it may ask for,
    // and lineOf() reads them from m_lines.
    m_rows->reset(static_cast<int>(m_lines.size()));
    if (m_lines.empty())
        return;
    const bool canMark = m_context.requireSession().can(QStringLiteral("staff.create"));

    std::map<QString, int> counts;
    QStringList unmarked;
    // Two different tallies. A row with an unknown status counts as "Non pointé" but is not in
    // `unmarked`, which holds only employees without a row. With 2 present, 1 unknown and 2
    // without a row, the chips read 2 and 3 while the button offers 2.
    for (const Line& line : m_lines) {
        if (!line.row) {
            unmarked << line.employee.id;
            ++counts[QString()];
        } else {
            ++counts[AttendanceStatus::isKnown(line.row->status) ? line.row->status : QString()];
        }
    }
    auto* chips = new QHBoxLayout;
    for (const QString& status : AttendanceStatus::all() + QStringList { QString() }) {
        const int count = counts[status];
        // Present, absent and unmarked are shown even at 0; late, half day and leave get a chip
        // only when somebody has that status.
        const bool always = status == AttendanceStatus::present || status == AttendanceStatus::absent || status.isEmpty();
        if (always || count > 0)
            chips->addWidget(new CountChip(statusLook(status), count, m_content));
    }
    chips->addStretch(1);
    if (canMark && !unmarked.isEmpty()) {
        auto* all = new QPushButton(::tr(QStringLiteral("Tous présents ({a})"), { { QStringLiteral("a"), unmarked.size() } }),
                                    m_content);
        all->setObjectName(QStringLiteral("allPresentButton"));
        all->setProperty("variant", "filled");
        // The list is captured by value, so the click marks exactly the employees counted in the
        // button's label, even if m_lines has changed since.
        connect(all, &QPushButton::clicked, this, [this, unmarked] { allPresent(unmarked); });
        chips->addWidget(all);
    }
    layout->addLayout(chips);
}

int AttendanceTab::rowOf(const QString& employeeId) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].employee.id == employeeId)
            return static_cast<int>(i);
    return -1;
}

// Computes a line from scratch, with no side effects, which lets markArrivalOrDeparture() and
// popMenu() call it again to learn what the row offers. Without a session it still gives a line,
// but with no link and no menu.
CardLine AttendanceTab::lineOf(const Line& shown) const
{
    const Employee& employee = shown.employee;
    const std::optional<StaffAttendanceData>& row = shown.row;
    const StatusLook look = statusLook(row ? row->status : QString());
    const AppSession* session = m_context.currentSession();
    const bool canMark = session && session->can(QStringLiteral("staff.create"));
    CardLine line;
    line.avatar = CardLine::Avatar::initial;
    line.avatarInitial = employee.fullName.left(1).toUpper();
    line.avatarColor = look.color;
    line.title = employee.fullName;
    QStringList parts;
    if (employee.position && !employee.position->isEmpty())
        parts << *employee.position;
    QStringList times;
    if (row && row->checkIn)
        times << ::tr(QStringLiteral("arrivée {a}"), { { QStringLiteral("a"), timeOf(*row->checkIn) } });
    if (row && row->checkOut)
        times << ::tr(QStringLiteral("départ {a}"), { { QStringLiteral("a"), timeOf(*row->checkOut) } });
    // The times replace the status label when there are any, since the chip already carries the
    // status. A cashier with both times reads "Caissier · arrivée 08:02 · départ 17:30"; one
    // marked absent without times reads "Caissier · Absent".
    parts << (times.isEmpty() ? look.label : times.join(QStringLiteral(" · ")));
    line.details = parts.join(QStringLiteral(" · "));
    line.chips.push_back({ look.label, look.color });
    // No arrival yet offers "Arrivée", except on leave; an arrival without a departure offers
    // "Départ", whatever the status. With both times set there is no link, and corrections go
    // through the menu.
    if (canMark && (!row || !row->checkIn) && (!row || row->status != AttendanceStatus::leave))
        line.link = ::tr(QStringLiteral("Arrivée"));
    else if (canMark && row && row->checkIn && !row->checkOut)
        line.link = ::tr(QStringLiteral("Départ"));
    // The five statuses to choose from.
    line.menu = canMark;
    line.menuToolTip = ::tr(QStringLiteral("Changer le statut"));
    return line;
}

void AttendanceTab::markArrivalOrDeparture(int row)
{
    if (row < 0 || row >= static_cast<int>(m_lines.size()))
        return;
    // A copy, because marking can lead to a rebuild that clears m_lines while this method is still
    // running.
    const Line line = m_lines[static_cast<std::size_t>(row)];
    // The action is recognised by the link's translated text, so the two strings compared here
    // must stay the same as those in lineOf().
    const QString link = lineOf(line).link;
    if (link == ::tr(QStringLiteral("Arrivée"))) {
        // Someone already marked late stays late on arriving. Any other status, such as absent or
        // half day, becomes present.
        const bool late = line.row && line.row->status == AttendanceStatus::late;
        mark(line.employee.id, late ? AttendanceStatus::late : AttendanceStatus::present, true, false);
    } else if (link == ::tr(QStringLiteral("Départ"))) {
        // `row` is set here, as lineOf() offers "Départ" only with a recorded arrival. Leaving
        // keeps the status as it was.
        mark(line.employee.id, line.row->status, false, true);
    }
}

void AttendanceTab::popMenu(int row, const QPoint& at)
{
    if (row < 0 || row >= static_cast<int>(m_lines.size()) || !lineOf(m_lines[static_cast<std::size_t>(row)]).menu)
        return;
    // The employee's id is kept rather than the row: the menu stays open while results may change,
    // and the same row number could then mean somebody else.
    const QString id = m_lines[static_cast<std::size_t>(row)].employee.id;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("attendanceMenu"));
    // popup() returns at once, so the menu cannot be a local object; it deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& status : AttendanceStatus::all()) {
        const StatusLook option = statusLook(status);
        connect(menu->addAction(appIcon(option.icon, option.color), option.label), &QAction::triggered, this, [this, id, status] {
            // Queued, so the mark and any rebuild it causes run after the menu has finished
            // handling the click. With the tab as context, the call is dropped if the tab is gone
            // by then.
            QMetaObject::invokeMethod(this, [this, id, status] { mark(id, status, false, false); }, Qt::QueuedConnection);
        });
    }
    menu->popup(at);
}
