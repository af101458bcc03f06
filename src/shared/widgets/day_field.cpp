/*
 * Pairs a free-text line edit with a modal calendar that reads from it and writes back to it. The
 * text is the only state: openPicker turns it into a starting day, and an accepted choice returns
 * as display text through the same line edit. The bounds limit the calendar alone, so a typed day
 * or one given to setText may lie outside them.
 */
#include "shared/widgets/day_field.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/day_calendar.h"
#include "shared/widgets/standard_dialog.h"

#include <QAction>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The calendar in the theme's colours: quiet weekday headers, no red weekends, and the
// application's own arrows in place of the toolkit's.
void styleCalendar(QCalendarWidget& calendar)
{
    const AppTheme theme = AppTheme::light();
    QTextCharFormat header;
    header.setForeground(theme.secondaryText());
    header.setBackground(theme.surface());
    QFont headerFont = calendar.font();
    headerFont.setPixelSize(12);
    headerFont.setWeight(QFont::DemiBold);
    header.setFont(headerFont);
    calendar.setHeaderTextFormat(header);
    // The toolkit gives Saturday and Sunday a colour of their own; a format set for each of the
    // two days overrides it.
    QTextCharFormat weekend;
    weekend.setForeground(theme.onSurface());
    calendar.setWeekdayTextFormat(Qt::Saturday, weekend);
    calendar.setWeekdayTextFormat(Qt::Sunday, weekend);
    // These are the object names the toolkit gives its own navigation buttons. They are internal
    // to it, so a button not found under its name is passed over and keeps its default arrow.
    const std::pair<const char*, AppIconKind> arrows[] = { { "qt_calendar_prevmonth", AppIconKind::chevronLeft },
                                                           { "qt_calendar_nextmonth", AppIconKind::chevronRight } };
    for (const auto& [name, icon] : arrows) {
        if (auto* button = calendar.findChild<QToolButton*>(QString::fromLatin1(name))) {
            button->setIcon(appIcon(icon, theme.onSurface()));
            button->setIconSize(QSize(20, 20));
        }
    }
}

} // namespace

DayField::DayField(DayFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_edit(new QLineEdit(this))
{
    setObjectName(QStringLiteral("dayField"));
    const AppTheme theme = AppTheme::light();

    m_edit->setObjectName(QStringLiteral("dayFieldEdit"));
    m_edit->setPlaceholderText(::tr(QStringLiteral("JJ/MM/AAAA")));
    m_edit->setInputMethodHints(Qt::ImhNone);
    QAction* calendar = m_edit->addAction(appIcon(AppIconKind::calendar, theme.secondaryText()),
                                          QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("dayFieldCalendar"));
    connect(calendar, &QAction::triggered, this, &DayField::openPicker);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // An empty label adds no row, while the helper below is tested for presence only: one given as
    // an empty string still takes its row.
    if (!m_options.label.isEmpty()) {
        auto* label = new QLabel(m_options.label, this);
        label->setObjectName(QStringLiteral("dayFieldLabel"));
        label->setProperty("role", "fieldLabel");
        // The buddy lets a mnemonic in the label move the focus to the line edit.
        label->setBuddy(m_edit);
        layout->addWidget(label);
    }
    layout->addWidget(m_edit);
    if (m_options.helper) {
        auto* helper = new QLabel(*m_options.helper, this);
        helper->setObjectName(QStringLiteral("dayFieldHelper"));
        helper->setProperty("role", "caption");
        helper->setWordWrap(true);
        layout->addWidget(helper);
    }
}

QString DayField::text() const { return m_edit->text(); }

void DayField::setText(const QString& text) { m_edit->setText(text); }

// Worked out at each call when the caller gave no bound, so the range moves on with the year: in
// 2024 it starts on 1 January 2014.
QDate DayField::firstDay() const
{
    return m_options.firstDay.value_or(QDate(SystemClock().today().year() - 10, 1, 1));
}

// The default bound is itself the last day that can be picked: in 2024 it is 1 January 2039, and 2
// January 2039 is already out of range.
QDate DayField::lastDay() const
{
    return m_options.lastDay.value_or(QDate(SystemClock().today().year() + 15, 1, 1));
}

QDate DayField::pickerStartDay(const QString& text, const QDate& today)
{
    // An empty or unreadable text gives no day here and falls back to `today`; a readable one
    // comes back as ISO text, which is why it is parsed as such below.
    const std::optional<QString> day = CalendarDay::fromInput(text);
    if (!day)
        return today;
    return QDate::fromString(*day, Qt::ISODate);
}

void DayField::openPicker()
{
    StandardDialog dialog(m_options.label.isEmpty() ? ::tr(QStringLiteral("JJ/MM/AAAA")) : m_options.label, window());
    dialog.setObjectName(QStringLiteral("dayPicker"));

    auto* calendar = new DayCalendar(&dialog);
    calendar->setObjectName(QStringLiteral("dayPickerCalendar"));
    calendar->setLocale(QLocale(I18n::current() == AppLanguage::en ? QStringLiteral("en_US") : QStringLiteral("fr_FR")));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // The range is set before the selection, so that a typed day outside it is brought to the
    // nearest bound: with the range ending on 1 January 2039, a text reading as 5 March 2050 opens
    // the picker on that bound.
    calendar->setDateRange(firstDay(), lastDay());
    styleCalendar(*calendar);
    calendar->setSelectedDate(pickerStartDay(m_edit->text(), SystemClock().today()));
    dialog.body()->addWidget(calendar);

    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* accept = dialog.addButton(::tr(QStringLiteral("OK")), "filled", QStringLiteral("okButton"));
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(accept, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Enter or a double click on a day accepts at once, without a press on OK; merely selecting a
    // day leaves the dialog open.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);

    if (dialog.exec() != QDialog::Accepted)
        return;
    // The calendar can still be read after exec, as its parent dialog lives until the end of this
    // function. setText raises textChanged but not textEdited, so code that must notice a picked
    // day has to listen to the former.
    m_edit->setText(CalendarDay::display(CalendarDay::of(calendar->selectedDate())));
}
