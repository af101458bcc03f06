// The period picker as the user meets it: days outside the range that may be chosen are greyed
// and cannot be picked, in both languages.

#include "support/screenshots.h"
#include "support/widget_test.h"

#include "core/i18n/app_language.h"
#include "shared/widgets/period_picker_dialog.h"
#include "shared/widgets/day_calendar.h"

#include <QImage>
#include <QLabel>

namespace {

// Checks the period dialog through its widgets, so a case passes or fails on what is drawn or on
// the labels shown. The first test runs once per language: it sets the language, shows the dialog
// and compares text colours that `dayInk` reads out of a grab of the first calendar. The second
// builds a dialog for each set of texts and reads back its field labels and title. The language is
// shared by the whole program, so the fixture puts French back after each parameterised case.
class PeriodPickerDialogTest : public WidgetTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    void TearDown() override
    {
        // Without this the English case would leave English behind, and the label test below,
        // which expects "Du" and "Au", relies on French.
        I18n::setCurrent(AppLanguage::fr);
        WidgetTest::TearDown();
    }
};

// The colour of the text drawn in the middle of `day`'s cell, found as the darkest pixel there.
QColor dayInk(DayCalendar& calendar, QDate day)
{
    // The grab is in device pixels while widget geometry is in logical ones. At a ratio of 2,
    // logical x 50 is read at pixel 100, hence `scale` in the loop.
    const QImage picture = calendar.grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    // Monday first, no week numbers: seven columns under the header row.
    const QDate first(day.year(), day.month(), 1);
    const int offset = first.dayOfWeek() - 1;
    // When the 1st is a Monday, the Qt calendar shows a full week of the previous month first, so
    // the index moves down a row. June 2025 starts on a Sunday: offset 6, so the 12th has index 6
    // + 11 = 17, column 3 (Thursday) of week row 2, counting from 0.
    const int index = offset + day.day() - 1 + (offset == 0 ? 7 : 0);
    // The object name Qt itself gives to the table inside a QCalendarWidget.
    QWidget* view = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_calendarview"));
    const QRect area(view->mapTo(&calendar, QPoint(0, 0)), view->size());
    const qreal cellWidth = area.width() / 7.0;
    // Seven rows as well: the header and six weeks.
    const qreal cellHeight = area.height() / 7.0;
    const QRect cell(int(area.left() + (index % 7) * cellWidth), int(area.top() + (1 + index / 7) * cellHeight),
                     int(cellWidth), int(cellHeight));
    QColor darkest = Qt::white;
    for (int y = cell.top(); y < cell.bottom(); ++y) {
        for (int x = cell.left(); x < cell.right(); ++x) {
            const QColor colour = picture.pixelColor(int(x * scale), int(y * scale));
            if (colour.lightness() < darkest.lightness())
                darkest = colour;
        }
    }
    return darkest;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Languages, PeriodPickerDialogTest, ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return info.param == AppLanguage::en ? "English" : "French"; });

TEST_P(PeriodPickerDialogTest, GreysTheDaysThatCannotBeChosen)
{
    I18n::setCurrent(GetParam());
    PeriodPickerDialog dialog({ QDate(2025, 6, 10), QDate(2025, 6, 18) }, QDate(2025, 6, 5), QDate(2025, 6, 24), window());
    dialog.show();
    auto* first = dialog.findChild<DayCalendar*>(QStringLiteral("firstDayCalendar"));
    ASSERT_TRUE(first);

    const QColor chosable = dayInk(*first, QDate(2025, 6, 12));
    // One day before the first allowed date and one after the last, both in June so that they are
    // on the same page as the 12th. The margin of 60, on a scale of 0 to 255, asks for a visible
    // difference and not just a shade.
    for (const QDate outside : { QDate(2025, 6, 3), QDate(2025, 6, 26) })
        EXPECT_GT(dayInk(*first, outside).lightness(), chosable.lightness() + 60) << outside.toString(Qt::ISODate).toStdString();

    saveScreenshot(&dialog, QStringLiteral("period-picker-") + (GetParam() == AppLanguage::en ? "en" : "fr") + ".png");
}

using PeriodPickerLabelsTest = WidgetTest;

TEST_F(PeriodPickerLabelsTest, NamesItsCalendarsAsTheCallerAsks)
{
    const struct {
        PeriodPickerTexts texts;
        QStringList labels;
    } cases[] = {
        { {}, { QStringLiteral("Du"), QStringLiteral("Au") } },
        { { .title = QStringLiteral("Arrivée et départ"), .confirm = QStringLiteral("Valider"),
            .firstLabel = QStringLiteral("Arrivée"), .lastLabel = QStringLiteral("Départ") },
          { QStringLiteral("Arrivée"), QStringLiteral("Départ") } },
    };
    for (const auto& item : cases) {
        PeriodPickerDialog dialog({ QDate(2025, 6, 10), QDate(2025, 6, 11) }, QDate(2025, 6, 1), QDate(2025, 7, 1), window(),
                                  item.texts);
        QStringList shown;
        // The role keeps other labels in the dialog out of the list. The comparison is ordered, so
        // the first label must also come before the last one among the dialog's children.
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->property("role").toString() == QLatin1String("fieldLabel"))
                shown << label->text();
        EXPECT_EQ(shown, item.labels);
        EXPECT_EQ(dialog.windowTitle(), item.texts.title);
    }
}
