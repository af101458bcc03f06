// The till with this computer's scale on a pseudo-terminal: a product sold by the kilogram is
// weighed when added, F5 weighs the last line again, with the scale off nothing is weighed, and
// a scale that talks badly (half frames, pauses, a pulled cable, a port opened mid-stream,
// garbage) gives either its true weight or a sentence, never a wrong line.

#include "features/sales/pos_page_fixture.h"

#include "support/scale_simulator.h"

#include "features/scale/scale_service.h"

#include "core/devices/serial_port.h"

#include <chrono>
#include <memory>

class ScaleTillTest : public PosPageTest
{
protected:
    void SetUp() override
    {
        PosPageTest::SetUp();
        UnitsCompanion kg = UnitsCompanion::insert(newId(), QStringLiteral("Kilogramme"), QStringLiteral("KG"));
        kg.precision = 3;
        const QString unit = m_context->database().units().insertReturning(kg).id;
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_context->requireSession().establishment.id,
                                                             QStringLiteral("Tomates"));
        values.salePrice = 1500;
        values.unitId = unit;
        m_tomatoes = m_context->database().products().insertReturning(values).id;
        useScale(std::make_unique<ScaleSimulator>(ScaleSimulator::Behaviour::steady, QByteArrayLiteral("ST,GS,+  1.480kg")));
    }

    void useScale(std::unique_ptr<ScaleSimulator> simulator)
    {
        m_simulator = std::move(simulator);
        mapSerialPort(QStringLiteral("COM7"), m_simulator->devicePath());
    }

    void TearDown() override
    {
        mapSerialPort(QStringLiteral("COM7"), {});
        PosPageTest::TearDown();
    }

    void saveScale(bool enabled)
    {
        ScaleSettings settings;
        settings.enabled = enabled;
        settings.serial.port = QStringLiteral("COM7");
        m_context->service<ScaleService>().save(m_context->requireSession().deviceId, settings);
    }

    bool weighed(PosPage* till)
    {
        return waitUntil([&] { return !till->weighing(); });
    }

    std::unique_ptr<ScaleSimulator> m_simulator;
    QString m_tomatoes;
};

TEST_F(ScaleTillTest, AKiloProductTakesItsWeightFromTheScaleAndF5WeighsTheLastLineAgain)
{
    saveScale(true);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_tomatoes));
    ASSERT_TRUE(weighed(till));
    ASSERT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(till->cart()[0].quantity, 1480);
    // A product by the piece is not weighed; F5 weighs the last line.
    till->add(product(m_oil));
    EXPECT_EQ(till->cart()[1].quantity, 1000);
    press(Qt::Key_F5);
    ASSERT_TRUE(weighed(till));
    EXPECT_EQ(till->cart()[1].quantity, 1480);
}

TEST_F(ScaleTillTest, WithTheScaleOffNothingIsWeighed)
{
    saveScale(false);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    till->add(product(m_tomatoes));
    EXPECT_FALSE(till->weighing());
    ASSERT_EQ(till->cart().size(), 1U);
    EXPECT_EQ(till->cart()[0].quantity, 1000);
}

TEST_F(ScaleTillTest, OnlyClosedFramesAreWeightsAndAScaleThatStopsSaysSo)
{
    using namespace std::chrono_literals;
    using Step = ScaleSimulator::Step;
    // Every script opens with a frame the port may have caught in its middle: it is dropped.
    const Step lead { 0ms, "ST,GS,+  9.999kg\r\n" };
    const QString stopped = QStringLiteral("La balance ne répond plus sur COM7.");
    struct Case {
        const char* name;
        std::vector<Step> script;
        qint64 line;  // the weighed line's quantity, 0 when no line is added
        QString notice;
    };
    std::vector<Step> unstableThenPulled { lead };
    for (int i = 0; i < 8; ++i)
        unstableThenPulled.push_back({ 100ms, "US,GS,+  1.480kg\r\n" });
    unstableThenPulled.push_back({ 100ms, {}, false, true });
    const std::vector<Case> cases {
        { "half a frame, then nothing", { lead, { 150ms, "ST,GS,+  1" } }, 0, stopped },
        { "a pause in the middle of a frame",
          { lead, { 150ms, "ST,GS,+  1" }, { 700ms, ".480kg\r\n" }, { 50ms, "ST,GS,+  1" }, { 700ms, ".480kg\r\n" } }, 1480, {} },
        { "cable pulled mid-frame", { lead, { 150ms, "ST,GS,+  1" }, { 100ms, {}, false, true } }, 0, stopped },
        { "port opened mid-stream", { { 0ms, ".480kg\r\n" }, { 100ms, "ST,GS,+  1.480kg\r\n", true } }, 1480, {} },
        { "garbage, then frames",
          { lead, { 100ms, "\x02\x7f@@ OL --\x03#%.5,\r\n" }, { 100ms, "ST,GS,+  0.875kg\r\n", true } }, 875, {} },
        { "unstable, then pulled", unstableThenPulled, 0, stopped },
    };
    saveScale(true);
    PosPage* till = page();
    ASSERT_NE(till, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearNotices();
        useScale(std::make_unique<ScaleSimulator>(c.script));
        till->clearCart();
        till->add(product(m_tomatoes));
        ASSERT_TRUE(weighed(till));
        if (c.line == 0) {
            EXPECT_TRUE(till->cart().empty());
            EXPECT_EQ(noticeText(), c.notice);
        } else {
            ASSERT_EQ(till->cart().size(), 1U);
            EXPECT_EQ(till->cart()[0].quantity, c.line);
        }
    }
}
