// The wheel over a drop-down, a spin box or a slider: it scrolls the page while the control has
// not the focus, and turns the control once it has.

#include "support/widget_test.h"

#include "shared/widgets/wheel_guard.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <functional>

namespace {

class WheelGuardTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        installWheelGuard(*qApp);
    }

    // One notch of the wheel towards the user over the middle of `widget`, delivered as the
    // window system's would be (spontaneous: it gives focus and goes up to the parents).
    static void wheelDown(QWidget* widget)
    {
        const QPointF centre = QRectF(widget->rect()).center();
        QWheelEvent event(centre, widget->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event);
        qApp->notify(widget, &event);
    }
};

TEST_F(WheelGuardTest, TheWheelTurnsOnlyTheFocusedControlAndOtherwiseScrollsThePage)
{
    auto* area = new QScrollArea(window());
    area->setGeometry(0, 0, 400, 300);
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* combo = new QComboBox(content);
    combo->addItems({ QStringLiteral("USB"), QStringLiteral("Réseau"), QStringLiteral("Série") });
    auto* spin = new QSpinBox(content);
    spin->setRange(0, 100);
    spin->setValue(50);
    auto* slider = new QSlider(Qt::Horizontal, content);
    slider->setRange(0, 100);
    slider->setValue(50);
    layout->addWidget(combo);
    layout->addWidget(spin);
    layout->addWidget(slider);
    layout->addSpacing(2000);
    area->setWidget(content);
    area->show();
    window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window()));

    struct Case {
        const char* name;
        QWidget* control;
        std::function<int()> value;
    };
    const Case cases[] = {
        { "drop-down", combo, [combo] { return combo->currentIndex(); } },
        { "spin box", spin, [spin] { return spin->value(); } },
        { "slider", slider, [slider] { return slider->value(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        area->setFocus();
        area->verticalScrollBar()->setValue(0);
        const int before = c.value();
        wheelDown(c.control);
        EXPECT_EQ(c.value(), before);
        EXPECT_GT(area->verticalScrollBar()->value(), 0);
        // Nor did the wheel give it the focus.
        EXPECT_FALSE(c.control->hasFocus());

        c.control->setFocus();
        ASSERT_TRUE(c.control->hasFocus());
        wheelDown(c.control);
        EXPECT_NE(c.value(), before);
    }
}

} // namespace
