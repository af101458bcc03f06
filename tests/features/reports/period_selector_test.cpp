// The period selector: a chip per kind with the held kind checked, the label, presets reported
// around the clock's time, and the custom range taken from the dialog or left alone when it is
// dismissed.

#include "features/reports/presentation/widgets/period_selector.h"
#include "shared/widgets/period_picker_dialog.h"

#include "core/theme/app_theme.h"

#include "support/fixed_clock.h"
#include "support/widget_test.h"

#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <optional>
#include <vector>

namespace {

// Opens a selector on a chosen period in the test window, drives it with mouse clicks or
// setPeriod(), and reads back its chips, label and reports. open() wires the selector's callback
// to the reported vector, so a click's outcome is read there while the held period is read from
// the widget itself. The clock member holds the time still, so a test can rebuild the expected
// period from SystemClock().now() after the click. The custom range tests queue their answer with
// answerNextDialog() before the click that brings the dialog up.
class PeriodSelectorTest : public WidgetTest
{
protected:
    // Wednesday 6 March 2024, mid-morning.
    FixedClock clock { QDateTime(QDate(2024, 3, 6), QTime(10, 30)) };
    std::vector<ReportPeriod> reported;

    // The callback captures this and writes to the fixture, so the selector must not report after
    // the fixture is gone. It is parented to window(), which owns it under Qt's parent rule;
    // callers do not delete it.
    PeriodSelector* open(const ReportPeriod& period)
    {
        auto* selector = new PeriodSelector(period, [this](const ReportPeriod& p) { reported.push_back(p); }, window());
        selector->show();
        return selector;
    }
};

TEST_F(PeriodSelectorTest, ShowsTheHeldPeriod)
{
    PeriodSelector* selector = open(ReportPeriod::of(PeriodKind::month, QDateTime(QDate(2024, 3, 6), QTime(10, 30))));
    for (const PeriodKind kind : periodKinds())
        EXPECT_EQ(selector->chip(kind)->isChecked(), kind == PeriodKind::month) << periodKindLabel(kind).toStdString();
    EXPECT_EQ(selector->chip(PeriodKind::week)->text(), QStringLiteral("Cette semaine"));
    EXPECT_EQ(selector->chip(PeriodKind::custom)->text(), QStringLiteral("Personnalisée…"));
    EXPECT_EQ(selector->label()->text(), QStringLiteral("Du 01/03/2024 au 31/03/2024"));

    // A custom range whose two ends are the same day is worded as a single day, not as "Du … au
    // …".
    selector->setPeriod(ReportPeriod::custom(QDate(2024, 2, 1), QDate(2024, 2, 1)));
    EXPECT_TRUE(selector->chip(PeriodKind::custom)->isChecked());
    EXPECT_FALSE(selector->chip(PeriodKind::month)->isChecked());
    EXPECT_EQ(selector->label()->text(), QStringLiteral("Journée du 01/02/2024"));
}

TEST_F(PeriodSelectorTest, TheHeldPeriodsChipIsDrawnSelected)
{
    PeriodSelector* selector = open(ReportPeriod::of(PeriodKind::month, QDateTime(QDate(2024, 3, 6), QTime(10, 30))));
    // The fill inside the chip's border, above its text.
    const auto fillOf = [](QPushButton* chip) {
        const QImage image = chip->grab().toImage();
        // Row 4 at mid-width lies below the border and above the glyphs; a change to the chip's
        // border or padding can move this sample onto another colour.
        return image.pixelColor(image.width() / 2, 4);
    };
    const AppTheme theme = AppTheme::light();
    EXPECT_EQ(fillOf(selector->chip(PeriodKind::month)), theme.primaryContainer());
    EXPECT_EQ(fillOf(selector->chip(PeriodKind::week)), theme.surface());

    selector->setPeriod(ReportPeriod::of(PeriodKind::week, QDateTime(QDate(2024, 3, 6), QTime(10, 30))));
    EXPECT_EQ(fillOf(selector->chip(PeriodKind::week)), theme.primaryContainer());
    EXPECT_EQ(fillOf(selector->chip(PeriodKind::month)), theme.surface());
}

TEST_F(PeriodSelectorTest, PresetChipsReportTheKindAroundNow)
{
    const ReportPeriod held = ReportPeriod::of(PeriodKind::month, SystemClock().now());
    PeriodSelector* selector = open(held);
    for (const PeriodKind kind : { PeriodKind::today, PeriodKind::yesterday, PeriodKind::week, PeriodKind::lastMonth,
                                   PeriodKind::year, PeriodKind::month }) {
        // Emptied before each click so that a size of 1 proves this click reported exactly once.
        reported.clear();
        QTest::mouseClick(selector->chip(kind), Qt::LeftButton);
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_EQ(reported.front(), ReportPeriod::of(kind, SystemClock().now()));
        // Until the screen hands a new period back, the chips still show the held one.
        EXPECT_TRUE(selector->chip(PeriodKind::month)->isChecked());
        // Month is the held kind, so this expects false for the first five chips and true only on
        // the last pass.
        EXPECT_EQ(selector->chip(kind)->isChecked(), kind == PeriodKind::month);
    }
}

TEST_F(PeriodSelectorTest, CustomChipTakesTheConfirmedRange)
{
    PeriodSelector* selector = open(ReportPeriod::of(PeriodKind::month, SystemClock().now()));
    std::optional<QDate> firstAllowed, lastAllowed, initialFrom, initialTo;
    // Queued before the click because the answer has to be ready when the dialog opens. The ASSERT
    // inside leaves only this lambda, so on a wrong dialog type the checks after the click still
    // run.
    answerNextDialog([&](QWidget* widget) {
        auto* dialog = qobject_cast<PeriodPickerDialog*>(widget);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Période du rapport"));
        EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("applyButton"))->text(), QStringLiteral("Valider"));
        firstAllowed = dialog->firstCalendar()->minimumDate();
        lastAllowed = dialog->firstCalendar()->maximumDate();
        initialFrom = dialog->firstCalendar()->selectedDate();
        initialTo = dialog->lastCalendar()->selectedDate();
        dialog->firstCalendar()->setSelectedDate(QDate(2024, 2, 20));
        dialog->lastCalendar()->setSelectedDate(QDate(2024, 2, 29));
        dialog->findChild<QPushButton*>(QStringLiteral("applyButton"))->click();
    });
    QTest::mouseClick(selector->chip(PeriodKind::custom), Qt::LeftButton);

    // Five years back to 1 January, up to today; preselected from the held start to today, the
    // held month's last day being later.
    EXPECT_EQ(firstAllowed, QDate(2019, 1, 1));
    EXPECT_EQ(lastAllowed, QDate(2024, 3, 6));
    EXPECT_EQ(initialFrom, QDate(2024, 3, 1));
    EXPECT_EQ(initialTo, QDate(2024, 3, 6));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported.front(), ReportPeriod::custom(QDate(2024, 2, 20), QDate(2024, 2, 29)));
    // Both ends count: 20 to 29 February is 10 days, and the 29th exists because 2024 is a leap
    // year.
    EXPECT_EQ(reported.front().days(), 10);
}

TEST_F(PeriodSelectorTest, DismissedRangeChangesNothing)
{
    const ReportPeriod held = ReportPeriod::of(PeriodKind::week, SystemClock().now());
    PeriodSelector* selector = open(held);
    answerNextDialog([](QWidget* widget) {
        widget->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    QTest::mouseClick(selector->chip(PeriodKind::custom), Qt::LeftButton);
    EXPECT_TRUE(reported.empty());
    // The cancelled dialog must leave the held period as it was, and the custom chip must not stay
    // checked from the click.
    EXPECT_EQ(selector->period(), held);
    EXPECT_TRUE(selector->chip(PeriodKind::week)->isChecked());
    EXPECT_FALSE(selector->chip(PeriodKind::custom)->isChecked());
}

} // namespace
