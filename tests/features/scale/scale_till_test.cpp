// The till with this computer's scale on a pseudo-terminal: a product sold by the kilogram is
// weighed when added, F5 weighs the last line again, and with the scale off nothing is weighed.

#include "features/sales/pos_page_fixture.h"

#include "support/scale_simulator.h"

#include "features/scale/scale_service.h"

#include "core/devices/serial_port.h"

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
        mapSerialPort(QStringLiteral("COM7"), m_simulator.devicePath());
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

    ScaleSimulator m_simulator { ScaleSimulator::Behaviour::steady, QByteArrayLiteral("ST,GS,+  1.480kg") };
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
