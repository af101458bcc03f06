// The shared screen elements: what they show for the values that matter.

#include "support/widget_test.h"

#include "core/i18n/app_language.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/bar_series.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/kpi_tile.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/trend_chip.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Written out as 0xAARRGGBB, opaque, and not taken from the code under test, so a change of shade
// there is noticed.
const QColor green = QColor::fromRgba(0xFF2E7D32);
const QColor red = QColor::fromRgba(0xFFC62828);

// Puts the language back to French after each test. The current language is shared by the whole
// process, some tests switch it to English, and others expect French texts without setting it.
// TearDown runs even when a test stops at a failed assertion, which a last line in the test would
// not.
class ElementsTest : public WidgetTest
{
protected:
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        WidgetTest::TearDown();
    }
};

TEST(SaleStatusChipTest, LabelsAndColoursOfTheStatuses)
{
    struct Case {
        const char* code;
        QString label;
        QRgb color;
    };
    // The last row is a code without a label of its own: it is shown as it stands, in the same
    // grey as a draft, so an unexpected status stays readable.
    const Case cases[] = {
        { "draft", QStringLiteral("Brouillon"), 0xFF9E9E9E },
        { "validated", QStringLiteral("À crédit"), 0xFFFF5722 },
        { "partially_paid", QStringLiteral("Partiel"), 0xFFFFC107 },
        { "paid", QStringLiteral("Payée"), 0xFF4CAF50 },
        { "cancelled", QStringLiteral("Annulée"), 0xFFF44336 },
        { "refunded", QStringLiteral("Remboursée"), 0xFF9C27B0 },
        { "pending", QStringLiteral("pending"), 0xFF9E9E9E },
    };
    for (const Case& c : cases) {
        // The chip is created without a parent, so the test has to delete it.
        const std::unique_ptr<StatusChip> chip(saleStatusChip(QString::fromLatin1(c.code)));
        EXPECT_EQ(chip->text(), c.label) << c.code;
        EXPECT_EQ(chip->color(), QColor::fromRgba(c.color)) << c.code;
    }
}

TEST(TrendTest, ChangeTextColourAndArrow)
{
    struct Case {
        // In thousandths: 125 stands for 12.5 %.
        qint64 change;
        // Decides the colour and not the arrow: a rise of 125 points up either way, but is green
        // when higher is better and red when it is not.
        bool higherIsBetter;
        QString french;
        QString english;
        QColor color;
        AppIconKind arrow;
    };
    // No change is neither good nor bad, so zero takes the theme's quiet text colour, whatever the
    // direction preferred.
    const QColor quiet = AppTheme::light().secondaryText();
    // There is always one decimal, even for -40, which gives 4,0. The sign is always written, zero
    // getting a plus, and the negative one is a true minus and not a hyphen. 123456 gives 12345,6
    // with no grouping of thousands.
    const Case cases[] = {
        { 125, true, QStringLiteral("+12,5 %"), QStringLiteral("+12.5 %"), green, AppIconKind::arrowUp },
        { 125, false, QStringLiteral("+12,5 %"), QStringLiteral("+12.5 %"), red, AppIconKind::arrowUp },
        { -40, false, QStringLiteral("−4,0 %"), QStringLiteral("−4.0 %"), green, AppIconKind::arrowDown },
        { -40, true, QStringLiteral("−4,0 %"), QStringLiteral("−4.0 %"), red, AppIconKind::arrowDown },
        { 0, true, QStringLiteral("+0,0 %"), QStringLiteral("+0.0 %"), quiet, AppIconKind::arrowRight },
        { 1, true, QStringLiteral("+0,1 %"), QStringLiteral("+0.1 %"), green, AppIconKind::arrowUp },
        { -1, true, QStringLiteral("−0,1 %"), QStringLiteral("−0.1 %"), red, AppIconKind::arrowDown },
        { 123456, true, QStringLiteral("+12345,6 %"), QStringLiteral("+12345.6 %"), green, AppIconKind::arrowUp },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trendChangeText(c.change, AppLanguage::fr), c.french) << c.change;
        EXPECT_EQ(trendChangeText(c.change, AppLanguage::en), c.english) << c.change;
        EXPECT_EQ(trendColor(Trend { .changePerMille = c.change, .higherIsBetter = c.higherIsBetter }), c.color)
            << c.change;
        EXPECT_EQ(trendArrow(c.change), c.arrow) << c.change;
    }
    // The lowest 64-bit value has no positive counterpart, so a text built by negating the change
    // would overflow. Split by ten, it gives 922337203685477580 and a last digit of 8.
    EXPECT_EQ(trendChangeText(std::numeric_limits<qint64>::min(), AppLanguage::fr),
              QStringLiteral("−922337203685477580,8 %"));
}

TEST_F(ElementsTest, TrendChipWithAndWithoutAChange)
{
    const TrendChip rising(Trend { .changePerMille = 125, .higherIsBetter = true });
    ASSERT_NE(rising.changeLabel(), nullptr);
    EXPECT_EQ(rising.changeLabel()->text(), QStringLiteral("+12,5 %"));
    EXPECT_EQ(rising.captionLabel()->text(), QStringLiteral("vs période précédente"));

    // The language is set before the chip is built, so a text fixed at construction is in English
    // too.
    I18n::setCurrent(AppLanguage::en);
    const TrendChip english(Trend { .changePerMille = 125 });
    EXPECT_EQ(english.changeLabel()->text(), QStringLiteral("+12.5 %"));
    // The caption stays French in both languages.
    EXPECT_EQ(english.captionLabel()->text(), QStringLiteral("vs période précédente"));

    // A trend without a change has no change label at all, and the caption says so with a leading
    // dash. That is not the same as a change of zero, which shows +0,0 %.
    const TrendChip absent(Trend {});
    EXPECT_EQ(absent.changeLabel(), nullptr);
    EXPECT_EQ(absent.captionLabel()->text(), QStringLiteral("— vs période précédente"));
}

TEST_F(ElementsTest, KpiTileCutsALongValueWithAnEllipsis)
{
    auto* tile = new KpiTile({ .label = QStringLiteral("Chiffre d'affaires"),
                               .value = QStringLiteral("123 456 789 012 345 FCFA"),
                               .caption = QStringLiteral("Ce mois-ci"),
                               .icon = AppIconKind::payments,
                               .accent = AppTheme::light().primary() },
                             window());
    // Far narrower than the value needs, which forces the cut.
    tile->setFixedWidth(220);
    tile->show();
    // Lets the pending layout and resize events run, so the label knows its width before its shown
    // text is read.
    QCoreApplication::processEvents();
    // The full value stays in text; only shownText carries the ellipsis. Code reading the label
    // back therefore gets the whole amount.
    EXPECT_EQ(tile->valueLabel()->text(), QStringLiteral("123 456 789 012 345 FCFA"));
    EXPECT_TRUE(tile->valueLabel()->shownText().endsWith(QStringLiteral("…")));
    EXPECT_EQ(tile->trendChip(), nullptr);
}

TEST(BarSeriesTest, LabelsEveryKthDayWithAtMostTen)
{
    // Point n is the day n days after 1 January 2025. Its value starts at 10, so no day is zero
    // and a missing label cannot be put down to an empty bar.
    const auto series = [](int days) {
        std::vector<BarPoint> points;
        for (int day = 0; day < days; ++day)
            points.push_back({ QDate(2025, 1, 1).addDays(day), 10 + day });
        return BarSeries(points, [](qint64 v) { return QString::number(v); });
    };
    struct Case {
        int days;
        int step;
        QList<int> labelled;
    };
    // In these rows the step is the number of days divided by ten, rounded up: 31 gives 4 and
    // labels eight days from 0 to 28, while 10 still gives 1 and 11 already gives 2. Counting
    // starts at the first day, so the last one may go without a label.
    const Case cases[] = {
        { 31, 4, { 0, 4, 8, 12, 16, 20, 24, 28 } },
        { 7, 1, { 0, 1, 2, 3, 4, 5, 6 } },
        { 10, 1, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 } },
        { 11, 2, { 0, 2, 4, 6, 8, 10 } },
        { 1, 1, { 0 } },
    };
    for (const Case& c : cases) {
        const BarSeries chart = series(c.days);
        EXPECT_EQ(BarSeries::labelStep(c.days), c.step) << c.days;
        QList<int> labelled;
        for (int index = 0; index < c.days; ++index) {
            // A day without a label gives an empty text, which is how the loop gathers the
            // labelled ones.
            if (!chart.labelAt(index).isEmpty())
                labelled << index;
        }
        EXPECT_EQ(labelled, c.labelled) << c.days;
    }
    // Index 4 is 5 January: the first point has index 0.
    EXPECT_EQ(series(31).labelAt(4), QStringLiteral("5/01"));
    // With no days the step is still 1, so it can be used to divide or to advance a loop.
    EXPECT_EQ(BarSeries::labelStep(0), 1);
    EXPECT_EQ(BarSeries::labelStep(100000), 1000);
}

TEST(BarSeriesTest, HeightsFollowTheLargestValueAndNothingPositiveMeansNoSales)
{
    const QDate day(2025, 3, 1);
    // The largest value sets the scale, so 50 out of 200 fills a quarter of the height. The
    // negative day gets no bar, and none is drawn downwards.
    const BarSeries mixed({ { day, 50 }, { day.addDays(1), 200 }, { day.addDays(2), -30 } }, {});
    EXPECT_EQ(mixed.scale(), 200);
    EXPECT_DOUBLE_EQ(mixed.barFraction(0), 0.25);
    EXPECT_DOUBLE_EQ(mixed.barFraction(1), 1.0);
    EXPECT_DOUBLE_EQ(mixed.barFraction(2), 0.0);
    EXPECT_FALSE(mixed.showsNoSales());

    // With nothing above zero the scale is 0. The fractions must then come out as 0 and not as the
    // result of a division by zero.
    const BarSeries flat({ { day, 0 }, { day.addDays(1), -5 } }, {});
    EXPECT_EQ(flat.scale(), 0);
    EXPECT_DOUBLE_EQ(flat.barFraction(0), 0.0);
    EXPECT_DOUBLE_EQ(flat.barFraction(1), 0.0);
    EXPECT_TRUE(flat.showsNoSales());

    const BarSeries empty({}, {});
    EXPECT_TRUE(empty.showsNoSales());
    // With no bars at all, no point can be on one, so looking under the mouse gives nothing.
    EXPECT_EQ(empty.barAt(QPointF(10, 10)), std::nullopt);
}

TEST_F(ElementsTest, BarTooltipShowsTheDayAndTheFormattedValue)
{
    const BarSeries chart({ { QDate(2024, 3, 5), 1500 } }, [](qint64 v) { return QString::number(v) + " FCFA"; });
    EXPECT_EQ(chart.tooltipAt(0), QStringLiteral("mar. 5 mars\n1500 FCFA"));
    // The same chart object answers in English from here on, so the tooltip is put together when
    // asked for and not when the chart is built.
    I18n::setCurrent(AppLanguage::en);
    EXPECT_EQ(chart.tooltipAt(0), QStringLiteral("Tue, Mar 5\n1500 FCFA"));
    // Without a formatter the value is printed as a plain number. The day follows the dd/MM/yyyy
    // pattern given here and no longer the language's usual form.
    const BarSeries custom({ { QDate(2024, 3, 5), 1 } }, {}, QStringLiteral("dd/MM/yyyy"), QStringLiteral("d MMM"));
    EXPECT_EQ(custom.tooltipAt(0), QStringLiteral("05/03/2024\n1"));
}

// The pixels of `area` in `widget`'s picture.
std::vector<QColor> pixelsOf(QWidget& widget, const QRect& area)
{
    const QImage picture = widget.grab().toImage();
    // The area is in the widget's own units while the picture is in device pixels: at a ratio of
    // 2, the point at 10 is read from pixel 20. Without the scaling the wrong part of the widget
    // would be sampled on a dense screen.
    const qreal scale = picture.devicePixelRatio();
    std::vector<QColor> pixels;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            pixels.push_back(picture.pixelColor(int(x * scale), int(y * scale)));
    return pixels;
}

// Adds up the differences of the three channels and accepts a total below 24, since smoothed edges
// blur the exact colour. A pixel off by 7 in each channel (21) still matches, one off by 8 (24)
// does not.
bool holdsColour(const std::vector<QColor>& pixels, const QColor& colour)
{
    return std::any_of(pixels.cbegin(), pixels.cend(), [&colour](const QColor& pixel) {
        return std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green())
                   + std::abs(pixel.blue() - colour.blue()) < 24;
    });
}

TEST_F(ElementsTest, CheckBoxesAndDropDownsDrawTheirIndicators)
{
    auto* layout = new QVBoxLayout(window());
    auto* editable = new QCheckBox(QStringLiteral("Ventes"));
    auto* fixed = new QCheckBox(QStringLiteral("Tableau de bord"));
    auto* list = new QComboBox;
    list->addItems({ QStringLiteral("Caissier"), QStringLiteral("Comptable") });
    list->setFixedWidth(240);
    // Both boxes are ticked here, so the difference in colour checked below can come just from one
    // of them being disabled.
    for (QCheckBox* box : { editable, fixed }) {
        box->setChecked(true);
        layout->addWidget(box);
    }
    // A mandatory choice: ticked and out of reach, and it must look so.
    fixed->setEnabled(false);
    layout->addWidget(list);
    layout->addStretch(1);
    // Gives the widgets their final sizes before heights and widths are used to choose the areas
    // to sample.
    QApplication::processEvents();

    const QColor accent = AppTheme::light().primary();
    // Limited to the left edge, where the tick box is drawn, in full height so that its vertical
    // position does not matter.
    const QRect indicator(0, 0, 22, editable->height());
    EXPECT_TRUE(holdsColour(pixelsOf(*editable, indicator), accent));
    EXPECT_FALSE(holdsColour(pixelsOf(*fixed, indicator), accent));

    // The chevron at the right end of the field: something darker than the field's white.
    const std::vector<QColor> arrow = pixelsOf(*list, QRect(list->width() - 28, 4, 24, list->height() - 8));
    EXPECT_TRUE(std::any_of(arrow.cbegin(), arrow.cend(), [](const QColor& pixel) { return pixel.lightness() < 180; }));
}

TEST(DayFieldTest, PickerStartsOnTheTypedDayElseToday)
{
    // A fixed day, handed in as an argument, keeps the results independent of the date on which
    // the test runs.
    const QDate today(2025, 6, 15);
    struct Case {
        QString text;
        QDate expected;
    };
    // Slashes, dots and the year-first form are all read. A month alone means its last day, so
    // 2/2024 gives the 29th in that leap year. A day that does not exist, such as 31/02/2025, is
    // not moved to a near one but falls back to today, as do words and an empty text.
    const Case cases[] = {
        { QStringLiteral("05/03/2024"), QDate(2024, 3, 5) },
        { QStringLiteral("5.3.2024"), QDate(2024, 3, 5) },
        { QStringLiteral("2/2024"), QDate(2024, 2, 29) },
        { QStringLiteral("2024-12-31"), QDate(2024, 12, 31) },
        { QStringLiteral("31/02/2025"), today },
        { QStringLiteral("demain"), today },
        { QString(), today },
    };
    for (const Case& c : cases)
        EXPECT_EQ(DayField::pickerStartDay(c.text, today), c.expected) << c.text.toStdString();
}

TEST_F(ElementsTest, DayFieldPickerReplacesTheTextOnlyWhenADayIsPicked)
{
    auto* field = new DayField({ .label = QStringLiteral("Date d'échéance"), .helper = QStringLiteral("Facultatif") },
                               window());
    field->show();
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("JJ/MM/AAAA"));
    const int year = QDate::currentDate().year();
    // With no bounds given, the picker runs from 1 January ten years back to 1 January fifteen
    // years ahead, counted from the current year.
    EXPECT_EQ(field->firstDay(), QDate(year - 10, 1, 1));
    EXPECT_EQ(field->lastDay(), QDate(year + 15, 1, 1));

    field->setText(QStringLiteral("05/03/2024"));
    QDate shownDay;
    answerNextDialog([&](QWidget* dialog) {
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        // Read before the selection is changed, as it is the day on which the picker opened.
        shownDay = calendar->selectedDate();
        calendar->setSelectedDate(QDate(2024, 4, 9));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    field->openPicker();
    EXPECT_EQ(shownDay, QDate(2024, 3, 5));
    // The picked day is written back as day, month and year, in the form that the placeholder asks
    // for.
    EXPECT_EQ(field->text(), QStringLiteral("09/04/2024"));

    field->setText(QStringLiteral("31/02/2025"));
    answerNextDialog([&](QWidget* dialog) {
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        shownDay = calendar->selectedDate();
        // The selection is moved and then abandoned with Escape, so the check below shows that
        // moving it does not touch the field.
        calendar->setSelectedDate(QDate(2024, 4, 9));
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    field->openPicker();
    EXPECT_EQ(shownDay, QDate::currentDate());
    // The text stays exactly as typed even though it is not a valid day: giving up the picker
    // neither corrects nor clears it.
    EXPECT_EQ(field->text(), QStringLiteral("31/02/2025"));
}

TEST_F(ElementsTest, DayFieldPickerKeepsToTheGivenBoundsAndTheLanguage)
{
    // Set before the field is built and its picker opened, so both are made with English current.
    I18n::setCurrent(AppLanguage::en);
    auto* field = new DayField({ .label = QStringLiteral("Due date"), .firstDay = QDate(2024, 1, 1),
                                 .lastDay = QDate(2024, 12, 31) },
                               window());
    field->setText(QStringLiteral("05/03/2030"));
    QDate minimum;
    QDate maximum;
    QDate shown;
    QLocale locale;
    answerNextDialog([&](QWidget* dialog) {
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        minimum = calendar->minimumDate();
        maximum = calendar->maximumDate();
        shown = calendar->selectedDate();
        locale = calendar->locale();
        static_cast<QDialog*>(dialog)->reject();
    });
    field->openPicker();
    EXPECT_EQ(minimum, QDate(2024, 1, 1));
    EXPECT_EQ(maximum, QDate(2024, 12, 31));
    EXPECT_EQ(shown, QDate(2024, 12, 31)); // a typed day past the bounds is brought within them
    // The calendar takes its month and day names from its locale, which must follow the
    // application's language and not the system's.
    EXPECT_EQ(locale.name(), QStringLiteral("en_US"));
}

TEST_F(ElementsTest, PasswordFieldHidesRevealsAndSubmits)
{
    QStringList submitted;
    auto* field = new PasswordField({ .label = QStringLiteral("Mot de passe"),
                                      .onSubmit = [&submitted](const QString& text) { submitted << text; } },
                                    window());
    // Created after the password field, which also puts it next in Qt's default Tab order.
    auto* next = new QLineEdit(window());
    auto* layout = new QVBoxLayout(window());
    layout->addWidget(field);
    layout->addWidget(next);
    QCoreApplication::processEvents();

    QLineEdit* edit = field->lineEdit();
    EXPECT_FALSE(field->isRevealed());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The character that hides the text is chosen by the style, so the style is asked, with the
    // field passed along in case it answers by widget.
    EXPECT_EQ(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), 0x2022);
    // Keeps an on-screen keyboard from suggesting or learning what is typed as a password.
    EXPECT_TRUE(edit->inputMethodHints().testFlag(Qt::ImhNoPredictiveText));
    EXPECT_EQ(field->revealAction()->toolTip(), QStringLiteral("Afficher le mot de passe"));

    // Triggering the action stands for a click on the eye. It is a toggle, and the tooltip names
    // what the next click will do, not the present state.
    field->revealAction()->trigger();
    EXPECT_TRUE(field->isRevealed());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field->revealAction()->toolTip(), QStringLiteral("Masquer le mot de passe"));
    field->revealAction()->trigger();
    EXPECT_FALSE(field->isRevealed());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);

    // The eye button is left out of keyboard navigation: Tab goes straight to the next field.
    for (const QToolButton* button : edit->findChildren<QToolButton*>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());

    // The Tab above moved the focus away, so it is brought back before typing.
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("s3cret"));
    QTest::keyClick(edit, Qt::Key_Return);
    // A single entry shows more than that Enter submits: leaving the field with Tab earlier did
    // not submit anything.
    EXPECT_EQ(submitted, QStringList { QStringLiteral("s3cret") });
}

TEST_F(ElementsTest, ScaffoldAndEmptyStateTranslateTheirTexts)
{
    auto* button = new QPushButton(QStringLiteral("Nouveau"));
    // The button and the empty state are created without a parent. The page takes them into its
    // own widget tree, which isAncestorOf confirms for the button, so they are deleted with it.
    auto* page = new PageScaffold(QStringLiteral("Clients"), QStringLiteral("Tous les clients"), { button },
                                  new EmptyState(AppIconKind::people, QStringLiteral("Aucun client.")), window());
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("Clients"));
    ASSERT_NE(page->subtitleLabel(), nullptr);
    EXPECT_EQ(page->subtitleLabel()->text(), QStringLiteral("Tous les clients"));
    EXPECT_TRUE(page->isAncestorOf(button));
    // The body is handed back as a general widget, so the cast also checks that it is the very
    // kind of widget that was put in.
    const auto* empty = qobject_cast<EmptyState*>(page->body());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->messageLabel()->text(), QStringLiteral("Aucun client."));

    // With no subtitle there is no label at all rather than an empty one taking up room, so
    // callers must check the pointer. A page without actions or body can be built as well.
    const PageScaffold bare(QStringLiteral("Stock"), std::nullopt, {}, nullptr);
    EXPECT_EQ(bare.subtitleLabel(), nullptr);
}

} // namespace
