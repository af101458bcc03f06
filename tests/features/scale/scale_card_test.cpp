// The till-scale card: the port list with a saved port absent today, the dirty state, a test
// with unsaved settings on the pseudo-terminal scale, and its pictures in both languages.

#include "support/fixtures/accounts_ui_test.h"
#include "support/scale_simulator.h"
#include "support/screenshots.h"
#include "support/wait.h"

#include "features/scale/presentation/scale_card.h"
#include "features/scale/scale_service.h"

#include "core/devices/serial_port.h"
#include "core/i18n/app_language.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

class ScaleCardTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
    }

    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }
};

TEST_F(ScaleCardTest, PortListKeepsTheSavedPortAndSortsByNumber)
{
    EXPECT_EQ(ScaleCard::portList({}, QStringLiteral("COM1")), QStringList { QStringLiteral("COM1") });
    EXPECT_EQ(ScaleCard::portList({ QStringLiteral("COM3"), QStringLiteral("COM10") }, QStringLiteral("COM7")),
              (QStringList { QStringLiteral("COM3"), QStringLiteral("COM7"), QStringLiteral("COM10") }));
    EXPECT_EQ(ScaleCard::portList({ QStringLiteral("COM3") }, QStringLiteral("COM3")), QStringList { QStringLiteral("COM3") });
    // Each port once: a saved name written otherwise, or a port found twice.
    EXPECT_EQ(ScaleCard::portList({ QStringLiteral("COM3"), QStringLiteral("COM10") }, QStringLiteral(" com3")),
              (QStringList { QStringLiteral("COM3"), QStringLiteral("COM10") }));
    EXPECT_EQ(ScaleCard::portList({ QStringLiteral("COM3"), QStringLiteral("COM3") }, QStringLiteral("COM1")),
              (QStringList { QStringLiteral("COM1"), QStringLiteral("COM3") }));
}

TEST_F(ScaleCardTest, ChangesMakeItDirtyASaveCleansItAndATestUsesTheUnsavedSettings)
{
    ScaleSimulator simulator(ScaleSimulator::Behaviour::onRequest, QByteArrayLiteral("ST,GS,+  1.250kg"));
    auto* card = showPage(new ScaleCard(context(), nullptr));
    EXPECT_FALSE(card->isDirty());
    EXPECT_FALSE(card->settings().enabled);
    EXPECT_TRUE(card->offeredPorts().contains(QStringLiteral("COM1")));
    ASSERT_NE(card->saveButton(), nullptr);
    EXPECT_FALSE(card->saveButton()->isEnabled());

    card->enabledBox()->click();
    EXPECT_TRUE(card->isDirty());
    EXPECT_TRUE(card->saveButton()->isEnabled());
    ScaleSettings wanted = card->settings();
    EXPECT_TRUE(wanted.enabled);
    // Request mode on COM1, not saved: the test speaks to the simulated scale.
    card->modeControl()->segments()[1]->click();
    ASSERT_EQ(card->settings().mode, ScaleMode::request);
    mapSerialPort(QStringLiteral("COM1"), simulator.devicePath());
    card->test();
    ASSERT_TRUE(waitUntil([&] { return !card->isTesting(); }));
    EXPECT_EQ(card->lastResult(), u"Lu : 1,25 kg");
    EXPECT_TRUE(simulator.received().startsWith("W"));

    // The scale stops answering: the weight read before is not shown beside the refusal.
    ScaleSimulator silent(ScaleSimulator::Behaviour::silent);
    mapSerialPort(QStringLiteral("COM1"), silent.devicePath());
    card->test();
    EXPECT_TRUE(card->lastResult().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !card->isTesting(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(card->lastResult().isEmpty());
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_TRUE(Notices::current()->message().contains(QStringLiteral("ne répond pas")));
    mapSerialPort(QStringLiteral("COM1"), {});

    ASSERT_TRUE(card->save());
    EXPECT_FALSE(card->isDirty());
    EXPECT_FALSE(card->saveButton()->isEnabled());
    EXPECT_EQ(context().service<ScaleService>().load(session().deviceId), card->settings());
    saveScreenshot(card, QStringLiteral("scale_card_fr.png"));

    // The saved settings, in English (showing another page replaces this one).
    I18n::setCurrent(AppLanguage::en);
    auto* english = showPage(new ScaleCard(context(), nullptr));
    EXPECT_EQ(english->settings().mode, ScaleMode::request);
    saveScreenshot(english, QStringLiteral("scale_card_en.png"));
}
