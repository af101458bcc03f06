/*
 * Lets a person pick a first and a last day on two linked calendars and returns the pair. ask
 * builds the dialog, hooks the caller's check to the confirm button, runs the modal loop, then
 * reads the days and deletes the dialog. The order of the two days is kept by the last calendar's
 * minimum date, set in the constructor and moved whenever the first day changes.
 */
#include "shared/widgets/period_picker_dialog.h"

#include "shared/widgets/run_guarded.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/day_calendar.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QCalendarWidget* calendar(const QString& objectName, const QDate& first, const QDate& last, const QDate& selected,
                          QWidget* parent)
{
    auto* widget = new DayCalendar(parent);
    widget->setObjectName(objectName);
    widget->setLocale(QLocale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR")));
    // Must follow setLocale: a change of locale resets the first day of the week, and en_US would
    // start it on Sunday.
    widget->setFirstDayOfWeek(Qt::Monday);
    widget->setGridVisible(false);
    widget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    widget->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    widget->setDateRange(first, last);
    widget->setSelectedDate(selected);
    widget->setFixedSize(300, 250);
    // Weekends in the ordinary text colour: a calm calendar, days not marked as holidays.
    QTextCharFormat weekend;
    weekend.setForeground(AppTheme::light().onSurface());
    widget->setWeekdayTextFormat(Qt::Saturday, weekend);
    widget->setWeekdayTextFormat(Qt::Sunday, weekend);
    const QColor arrows = AppTheme::light().primary();
    // These are the names Qt gives its own navigation buttons. If one is not found, the calendar
    // keeps its default arrow.
    if (auto* previous = widget->findChild<QToolButton*>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(appIcon(AppIconKind::chevronLeft, arrows));
    if (auto* next = widget->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(appIcon(AppIconKind::chevronRight, arrows));
    return widget;
}

QLabel* calendarLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(::tr(text), parent);
    label->setProperty("role", "fieldLabel");
    return label;
}

// Expects `first` not to be after `last`. An invalid day sorts before any valid one, so it becomes
// `first`.
QDate clamp(const QDate& day, const QDate& first, const QDate& last)
{
    return day < first ? first : (day > last ? last : day);
}

} // namespace

PeriodPickerDialog::PeriodPickerDialog(const DayPeriod& current, const QDate& firstSelectable,
                                       const QDate& lastSelectable, QWidget* parent, const PeriodPickerTexts& texts)
    : StandardDialog(::tr(texts.title), parent)
{
    setObjectName(QStringLiteral("periodPicker"));
    const QDate first = clamp(current.first, firstSelectable, lastSelectable);
    // Raising the last day to the first before clamping repairs a reversed period. With 1 to 31
    // March selectable, 10 to 5 March opens as 10 to 10 March, and 20 February to 10 April as 1 to
    // 31 March.
    const QDate last = clamp(std::max(current.last, first), firstSelectable, lastSelectable);
    m_first = calendar(QStringLiteral("firstDayCalendar"), firstSelectable, lastSelectable, first, this);
    // The range starts at the chosen first day, not at firstSelectable, so earlier days cannot be
    // picked from the outset.
    m_last = calendar(QStringLiteral("lastDayCalendar"), first, lastSelectable, last, this);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(6);
    grid->addWidget(calendarLabel(texts.firstLabel, this), 0, 0);
    grid->addWidget(calendarLabel(texts.lastLabel, this), 0, 1);
    grid->addWidget(m_first, 1, 0);
    grid->addWidget(m_last, 1, 1);
    body()->addLayout(grid);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* apply = addButton(::tr(texts.confirm), "filled", QStringLiteral("applyButton"));
    apply->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through submit rather than accept, so that the function ask installs with setSubmit
    // gets its turn before the dialog closes.
    connect(apply, &QPushButton::clicked, this, &StandardDialog::submit);
    // The last day may not come before the first.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Raising the minimum moves a selection that falls below it. With 10 and 12 chosen, moving the
    // first day to 15 takes the last to 15 too; moving it back to 8 leaves the last at 15. The
    // first calendar stops at lastSelectable, so the minimum never passes the maximum.
    connect(m_first, &QCalendarWidget::selectionChanged, this,
            [this] { m_last->setMinimumDate(m_first->selectedDate()); });
}

DayPeriod PeriodPickerDialog::period() const
{
    return { m_first->selectedDate(), m_last->selectedDate() };
}

std::optional<DayPeriod> PeriodPickerDialog::ask(QWidget* place, const DayPeriod& current,
                                                 const QDate& firstSelectable, const QDate& lastSelectable,
                                                 const PeriodPickerTexts& texts,
                                                 const std::function<void(const DayPeriod&)>& check)
{
    // The parent window owns the dialog and may delete it during exec; the QPointer then turns
    // null, where a plain pointer would dangle.
    QPointer<PeriodPickerDialog> dialog =
        new PeriodPickerDialog(current, firstSelectable, lastSelectable, place ? place->window() : nullptr, texts);
    if (check) {
        PeriodPickerDialog* shown = dialog;
        // `check` can be captured by reference because the dialog holding this function is gone
        // before ask returns.
        dialog->setSubmit([shown, &check] { return runGuarded(shown, [&] { check(shown->period()); }); });
    }
    const bool confirmed = dialog->exec() == QDialog::Accepted;
    // The window may have gone during the modal loop, taking the dialog with it.
    if (!dialog)
        return std::nullopt;
    // Read before the delete, since period asks the calendars, which are the dialog's children.
    // The delete comes before the test of `confirmed` so that a cancelled dialog is freed as well.
    const DayPeriod chosen = dialog->period();
    delete dialog;
    if (!confirmed)
        return std::nullopt;
    return chosen;
}
