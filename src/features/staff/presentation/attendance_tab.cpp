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
#include "shared/widgets/empty_state.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <map>

namespace {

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
    return { QColor(0x9E, 0x9E, 0x9E), AppIconKind::infoCircle, ::tr(QStringLiteral("Non pointé")) };
}

StatusPicker::StatusPicker(const StatusLook& look, std::function<void(const QString& status)> choose, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("statusPicker"));
    setText(look.label);
    setIcon(appIcon(look.icon, look.color));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFixedWidth(160);
    setStyleSheet(QStringLiteral("QToolButton { %1 }").arg(tinted(look.color, 12, 35)));
    if (!choose) {
        setEnabled(true);
        setFocusPolicy(Qt::NoFocus);
        return;
    }
    setToolTip(::tr(QStringLiteral("Changer le statut")));
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    for (const QString& status : AttendanceStatus::all()) {
        const StatusLook option = statusLook(status);
        QAction* action = menu->addAction(appIcon(option.icon, option.color), option.label);
        action->setData(status);
        connect(action, &QAction::triggered, this, [choose, status] { choose(status); });
    }
    setMenu(menu);
}

CountChip::CountChip(const StatusLook& look, int count, QWidget* parent)
    : QLabel(look.label + QStringLiteral(" : ") + QString::number(count), parent)
{
    setObjectName(QStringLiteral("countChip"));
    setStyleSheet(tinted(look.color, 10, 25));
}

AttendanceTab::AttendanceTab(AppContext& context, WatchedQuery* employees, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_employees(employees)
    , m_day(SystemClock().today())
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

    connect(m_employees, &WatchedQuery::resultsChanged, this, &AttendanceTab::rebuild);
    watchDay();
}

bool AttendanceTab::isToday() const
{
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

void AttendanceTab::watchDay()
{
    const QString text = QLocale(I18n::localeName()).toString(m_day, QLocale::LongFormat);
    m_dayLabel->setText(text.left(1).toUpper() + text.mid(1));
    m_todayButton->setVisible(!isToday());
    delete m_attendance;
    m_attendance = m_context.service<StaffService>().watchDay(m_context.requireSession().establishment.id,
                                                             CalendarDay::of(m_day), this);
    connect(m_attendance, &WatchedQuery::resultsChanged, this, &AttendanceTab::rebuild);
    rebuild();
}

void AttendanceTab::mark(const QString& employeeId, const QString& status, bool checkIn, bool checkOut)
{
    runGuarded(this, [&] {
        m_context.service<StaffService>().mark(m_context.requireSession(), employeeId, CalendarDay::of(m_day), status,
                                               { .checkIn = checkIn, .checkOut = checkOut });
    });
}

void AttendanceTab::allPresent(const QStringList& employeeIds)
{
    const QString day = CalendarDay::of(m_day);
    runGuarded(this, [&] {
        for (const QString& id : employeeIds)
            m_context.service<StaffService>().mark(m_context.requireSession(), id, day, AttendanceStatus::present,
                                                   { .checkIn = isToday() });
    }, ::tr(QStringLiteral("{a} employé(s) pointé(s) présent(s)."), { { QStringLiteral("a"), employeeIds.size() } }));
}

void AttendanceTab::rebuild()
{
    // Deleted later: the click that caused the rebuild may still be running in it.
    const RebuiltContent content(m_content, m_layout, this, QStringLiteral("attendanceContent"));
    QVBoxLayout* layout = content.layout();

    const std::vector<Employee> active = activeEmployees(*m_employees);
    if (active.empty()) {
        layout->addWidget(new EmptyState(AppIconKind::checklist, QStringLiteral("Ajoutez d'abord des employés."), nullptr, m_content));
        return;
    }
    std::map<QString, StaffAttendanceData> rows;
    for (const StaffAttendanceData& row : StaffService::attendanceOf(*m_attendance))
        rows.emplace(row.employeeId, row);
    const bool canMark = m_context.requireSession().can(QStringLiteral("staff.create"));

    std::map<QString, int> counts;
    QStringList unmarked;
    for (const Employee& employee : active) {
        const auto found = rows.find(employee.id);
        if (found == rows.end()) {
            unmarked << employee.id;
            ++counts[QString()];
        } else {
            ++counts[AttendanceStatus::isKnown(found->second.status) ? found->second.status : QString()];
        }
    }
    auto* chips = new QHBoxLayout;
    for (const QString& status : AttendanceStatus::all() + QStringList { QString() }) {
        const int count = counts[status];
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
        connect(all, &QPushButton::clicked, this, [this, unmarked] { allPresent(unmarked); });
        chips->addWidget(all);
    }
    layout->addLayout(chips);

    QVBoxLayout* list = nullptr;
    QFrame* card = listCard(m_content, list);
    bool first = true;
    for (const Employee& employee : active) {
        if (!first) {
            list->addWidget(listDivider(card));
        }
        first = false;
        const auto found = rows.find(employee.id);
        const std::optional<StaffAttendanceData> row =
            found == rows.end() ? std::nullopt : std::optional<StaffAttendanceData>(found->second);
        const StatusLook look = statusLook(row ? row->status : QString());

        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("attendanceRow"));
        line->setProperty("employeeId", employee.id);
        auto* lineLayout = new QHBoxLayout(line);
        lineLayout->setContentsMargins(0, 4, 0, 4);
        auto* avatar = new QLabel(employee.fullName.left(1).toUpper(), line);
        avatar->setFixedSize(36, 36);
        avatar->setAlignment(Qt::AlignCenter);
        avatar->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, 0.14); border-radius: 18px; font-weight: bold;")
                                  .arg(look.color.name())
                                  .arg(look.color.red())
                                  .arg(look.color.green())
                                  .arg(look.color.blue()));
        lineLayout->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(employee.fullName, line);
        QFont semi = name->font();
        semi.setWeight(QFont::DemiBold);
        name->setFont(semi);
        texts->addWidget(name);
        QStringList parts;
        if (employee.position && !employee.position->isEmpty())
            parts << *employee.position;
        QStringList times;
        if (row && row->checkIn)
            times << ::tr(QStringLiteral("arrivée {a}"), { { QStringLiteral("a"), timeOf(*row->checkIn) } });
        if (row && row->checkOut)
            times << ::tr(QStringLiteral("départ {a}"), { { QStringLiteral("a"), timeOf(*row->checkOut) } });
        parts << (times.isEmpty() ? look.label : times.join(QStringLiteral(" · ")));
        auto* subtitle = new QLabel(parts.join(QStringLiteral(" · ")), line);
        subtitle->setObjectName(QStringLiteral("attendanceSubtitle"));
        subtitle->setProperty("role", "secondary");
        texts->addWidget(subtitle);
        lineLayout->addLayout(texts, 1);

        const QString id = employee.id;
        if (canMark && (!row || !row->checkIn) && (!row || row->status != AttendanceStatus::leave)) {
            const QString status = row && row->status == AttendanceStatus::late ? AttendanceStatus::late : AttendanceStatus::present;
            auto* arrive = new QPushButton(::tr(QStringLiteral("Arrivée")), line);
            arrive->setObjectName(QStringLiteral("arrivalButton"));
            connect(arrive, &QPushButton::clicked, this, [this, id, status] { mark(id, status, true, false); });
            lineLayout->addWidget(arrive);
        }
        if (canMark && row && row->checkIn && !row->checkOut) {
            const QString status = row->status;
            auto* leaveButton = new QPushButton(::tr(QStringLiteral("Départ")), line);
            leaveButton->setObjectName(QStringLiteral("departureButton"));
            connect(leaveButton, &QPushButton::clicked, this, [this, id, status] { mark(id, status, false, true); });
            lineLayout->addWidget(leaveButton);
        }
        std::function<void(const QString&)> choose;
        if (canMark)
            choose = [this, id](const QString& status) { mark(id, status, false, false); };
        lineLayout->addWidget(new StatusPicker(look, choose, line));
        list->addWidget(line);
    }
    layout->addWidget(card);
    auto* note = new QLabel(::tr(QStringLiteral("Absent : une journée retenue sur le salaire · Demi-journée : une demi-journée · "
                                                "Présent, en retard ou congé : aucune retenue.")),
                            m_content);
    note->setWordWrap(true);
    note->setProperty("role", "caption");
    layout->addWidget(note);
    layout->addStretch(1);
}
