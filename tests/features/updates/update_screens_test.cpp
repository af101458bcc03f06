// The chip, the settings card and the update dialog over a real controller and the stand-in
// account server, in French and in English, with their pictures; and the chip in the shell's top
// bar of the whole application.

#include "update_test.h"

#include "support/installation.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"
#include "core/providers/app_context.h"
#include "core/router/router_view.h"
#include "features/shell/presentation/app_shell.h"
#include "features/updates/application/update_controller.h"
#include "features/updates/presentation/update_card.h"
#include "features/updates/presentation/update_chip.h"
#include "features/updates/presentation/update_dialog.h"
#include "modules/modules.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Shows the card and the chip side by side over one UpdateController, clicks them as a user would,
// and compares their texts and states with those of the controller, once in French and once in
// English. A click on the card's button starts a check, or opens the dialog once a release is
// known; the dialog then drives the installation and follows its progress. The last test leaves
// this small window aside and composes the whole application, to find the chip in the shell's top
// bar. The widgets work on a reference to the controller, so they are destroyed before it.
class UpdateScreensTest : public UpdateTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    void SetUp() override
    {
        // The base fixture comes first: it makes the service and the server used below.
        UpdateTest::SetUp();
        useApplicationTheme();
        // Chosen before the widgets are built, so that their first texts are already in this
        // language.
        I18n::setCurrent(GetParam());
        // The one-hour delay leaves the checks to the clicks of the tests.
        m_controller = std::make_unique<UpdateController>(
            *m_service, [address = m_server->origin()] { return address; },
            UpdateCheckTiming { .firstCheck = std::chrono::hours(1) });
        m_window = std::make_unique<QWidget>();
        m_window->resize(860, 240);
        auto* layout = new QVBoxLayout(m_window.get());
        auto* row = new QHBoxLayout;
        m_card = new UpdateCard(*m_controller, m_window.get());
        m_chip = new UpdateChip(*m_controller, m_window.get());
        row->addWidget(m_card, 1);
        row->addWidget(m_chip, 0, Qt::AlignTop);
        layout->addLayout(row);
        layout->addStretch(1);
        m_window->show();
    }

    void TearDown() override
    {
        // Some tests end with their dialog still open, so those are deleted while the controller
        // still exists. topLevelWidgets() returns a list of its own, which the deletions do not
        // disturb.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<UpdateDialog*>(widget))
                delete widget;
        // Deletes the card and the chip along with the window, before the controller they observe.
        m_window.reset();
        m_controller.reset();
        // The language is shared by the whole process; left in English, it would reach the tests
        // that follow.
        I18n::setCurrent(AppLanguage::fr);
        UpdateTest::TearDown();
    }

    static QString language() { return I18n::isEnglish() ? QStringLiteral("en") : QStringLiteral("fr"); }
    // The language suffix keeps the two runs from overwriting each other's pictures:
    // "update-dialog" becomes update-dialog-fr.png or update-dialog-en.png.
    QString picture(const QString& name) const { return name + u'-' + language() + QStringLiteral(".png"); }
    // The French sentence serves as the key of the translation.
    static QString text(const char* french) { return ::tr(QString::fromUtf8(french)); }

    bool idle() const { return !m_controller->state().checking && !m_controller->state().downloading; }

    // Needs a publish() before it, or the check finds nothing newer. A failed assertion leaves
    // this helper alone, and the calling test goes on.
    void findRelease()
    {
        QTest::mouseClick(m_card->button(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return idle(); }));
        ASSERT_TRUE(m_controller->state().release.has_value());
    }

    // Call it once a release is known, since the same button otherwise starts a check. Dialogs
    // already closed may still be in the list, so the visible one is taken; null means that none
    // opened.
    UpdateDialog* openDialog()
    {
        QTest::mouseClick(m_card->button(), Qt::LeftButton);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<UpdateDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }

    // Declared before the window, so that the window is destroyed first even when the members go
    // without TearDown().
    std::unique_ptr<UpdateController> m_controller;
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window as its children, like the chip; both pointers dangle once the window is
    // reset.
    UpdateCard* m_card = nullptr;
    UpdateChip* m_chip = nullptr;
};

} // namespace

TEST_P(UpdateScreensTest, TheCardChecksOnDemandAndTheChipAppearsWithANewerRelease)
{
    EXPECT_EQ(m_card->line()->text(), ::tr(QStringLiteral("Version installée : {a}. OStrel vérifie chaque jour."),
                                            { { QStringLiteral("a"), QStringLiteral("1.0.0") } }));
    EXPECT_EQ(m_card->button()->text(), text("Rechercher"));
    EXPECT_FALSE(m_chip->isVisible());

    // The delay holds the check open long enough to read the button's text and its disabled state.
    m_server->planAnswer(QStringLiteral("latest"), { .delayMs = 400 });
    QTest::mouseClick(m_card->button(), Qt::LeftButton);
    EXPECT_EQ(m_card->button()->text(), text("Vérification…"));
    EXPECT_FALSE(m_card->button()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(m_card->line()->text(), ::tr(QStringLiteral("OStrel {a} est à jour."), { { QStringLiteral("a"), QStringLiteral("1.0.0") } }));
    EXPECT_TRUE(m_card->button()->isEnabled());
    saveScreenshot(m_card, picture(QStringLiteral("update-card-up-to-date")));

    publish(QStringLiteral("1.0.1"), installerScript());
    QTest::mouseClick(m_card->button(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(m_card->line()->text(), ::tr(QStringLiteral("Nouvelle version {a} disponible."), { { QStringLiteral("a"), QStringLiteral("1.0.1") } }));
    EXPECT_EQ(m_card->button()->text(), text("Installer"));
    EXPECT_TRUE(m_chip->isVisible());
    EXPECT_EQ(m_chip->text(), ::tr(QStringLiteral("Mise à jour {a}"), { { QStringLiteral("a"), QStringLiteral("1.0.1") } }));
    EXPECT_EQ(m_chip->toolTip(), text("Installer la nouvelle version"));
    saveScreenshot(m_card, picture(QStringLiteral("update-card-release")));

    // The chip and the card's button open the same dialog.
    QTest::mouseClick(m_chip, Qt::LeftButton);
    // The click returns no pointer, so the dialog is searched for among the top-level windows.
    UpdateDialog* fromChip = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<UpdateDialog*>(widget); dialog && dialog->isVisible())
            fromChip = dialog;
    ASSERT_TRUE(fromChip);
    QTest::mouseClick(fromChip->laterButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !fromChip->isVisible(); }));
}

TEST_P(UpdateScreensTest, TheDialogShowsTheNotesThenTheDownloadAndCannotBeLeftMeanwhile)
{
    // Padded to exactly 40,000 bytes, so that the first chunk of 20,000 is half of the file:
    // 20,000 / 40,000 gives the 50 % awaited below. The delay of 1,500 ms leaves time to inspect
    // the dialog at that point.
    const QByteArray bytes = installerScript() + QByteArray(40'000 - installerScript().size(), '#');
    publish(QStringLiteral("1.0.1"), bytes, { .chunkBytes = 20'000, .delayMs = 1500 });
    findRelease();
    UpdateDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title()->text(), ::tr(QStringLiteral("OStrel {a} est disponible"), { { QStringLiteral("a"), QStringLiteral("1.0.1") } }));
    EXPECT_TRUE(dialog->notes()->isVisible());
    EXPECT_EQ(dialog->notes()->text(), QStringLiteral("Corrections de la caisse."));  // as the server sent them
    EXPECT_FALSE(dialog->progressBar()->isVisible());
    EXPECT_FALSE(dialog->message()->isVisible());
    saveScreenshot(dialog, picture(QStringLiteral("update-dialog")));

    QTest::mouseClick(dialog->installButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return dialog->progressLine()->text() == ::tr(QStringLiteral("Téléchargement {a} %"), { { QStringLiteral("a"), QStringLiteral("50") } });
    }));
    EXPECT_EQ(dialog->progressBar()->value(), 50);
    EXPECT_FALSE(dialog->laterButton()->isEnabled());
    EXPECT_FALSE(dialog->installButton()->isEnabled());
    saveScreenshot(dialog, picture(QStringLiteral("update-dialog-downloading")));
    // Escape closes a Qt dialog by default, so staying visible shows that the dialog refuses it
    // during the download.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());

    ASSERT_TRUE(waitUntil([&] { return !m_endings->empty(); }));
    EXPECT_EQ(dialog->message()->text(), QStringLiteral("Installation de OStrel 1.0.1…"));
}

TEST_P(UpdateScreensTest, WithoutALengthTheBarMovesWithoutMeasure)
{
    const QByteArray bytes = installerScript() + QByteArray(40'000 - installerScript().size(), '#');
    // Without an announced length no share can be worked out, however many bytes have arrived.
    publish(QStringLiteral("1.0.1"), bytes, { .announceLength = false, .chunkBytes = 20'000, .delayMs = 800 });
    findRelease();
    UpdateDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->installButton(), Qt::LeftButton);
    // The installation starts with a progress of 0, hence a percentage at first; it gives way to
    // the plain text once bytes arrive with no total to measure them against.
    EXPECT_EQ(dialog->progressLine()->text(), ::tr(QStringLiteral("Téléchargement {a} %"), { { QStringLiteral("a"), QStringLiteral("0") } }));
    ASSERT_TRUE(waitUntil([&] { return dialog->progressLine()->text() == text("Téléchargement…"); }));
    // With a minimum and a maximum of 0, QProgressBar shows a busy indicator instead of a share.
    EXPECT_EQ(dialog->progressBar()->maximum(), 0);
    ASSERT_TRUE(waitUntil([&] { return !m_endings->empty(); }));
}

TEST_P(UpdateScreensTest, ARefusedDownloadShowsTheServersAnswerInTheErrorColour)
{
    // The 404 answers the download, not the announcement, so the release is found and the dialog
    // can open.
    const Published published = publish(QStringLiteral("1.0.1"), "x", { .status = 404 });
    findRelease();
    UpdateDialog* dialog = openDialog();
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->installButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(dialog->message()->text(), ::tr(QStringLiteral("Le serveur a répondu {a}."), { { QStringLiteral("a"), QStringLiteral("404") } }));
    EXPECT_FALSE(dialog->progressBar()->isVisible());
    saveScreenshot(dialog, picture(QStringLiteral("update-dialog-error")));
    QTest::mouseClick(dialog->laterButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
    // The release outlives the failure and the closing of the dialog, so the installation can be
    // tried again.
    EXPECT_EQ(m_controller->state().release, published.release);
}

TEST_P(UpdateScreensTest, TheTopBarOfTheShellShowsTheChipOnceTheAutomaticCheckFoundARelease)
{
    const ModuleRegistry registry = buildModuleRegistry();
    // Uses the database before the next statement moves it into the application.
    const QString adminId = setUpInstallation(*m_database, registry);
    std::unique_ptr<AppContext> context =
        composeApplication(std::move(m_database), directories(), QString::fromLatin1(key), registry, true);
    // The run's controller, over the stand-in, checking soon after the shell shows.
    context->provide<UpdateService>([options = options()](AppContext&) { return std::make_unique<UpdateService>(options); });
    // Registered before the shell asks for it. The address is captured by value at both levels, as
    // the inner function outlives this factory. The 50 ms delay brings the automatic check soon
    // after the start, while the fixture's own controller stays quiet for an hour.
    context->provide<UpdateController>([address = m_server->origin()](AppContext& c) {
        return std::make_unique<UpdateController>(c.service<UpdateService>(), [address] { return address; },
                                                  UpdateCheckTiming { .firstCheck = std::chrono::milliseconds(50) });
    });
    // Published before the window shows, so that the first automatic check already meets the newer
    // release.
    publish(QStringLiteral("1.0.1"), installerScript());

    auto app = std::make_unique<OstrelApp>(*context);
    app->resize(1366, 800);
    app->show();
    seedSession(*context, adminId);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* shell = qobject_cast<AppShell*>(app->content()->shell());
    ASSERT_TRUE(shell);
    // Searched in the top bar itself, because the fixture's window holds another chip, tied to
    // another controller.
    auto* chip = shell->topBar()->findChild<UpdateChip*>();
    ASSERT_TRUE(chip);
    // The chip exists from the start but stays hidden until the check has its answer.
    ASSERT_TRUE(waitUntil([&] { return chip->isVisible(); }));
    EXPECT_EQ(chip->text(), ::tr(QStringLiteral("Mise à jour {a}"), { { QStringLiteral("a"), QStringLiteral("1.0.1") } }));
    saveScreenshot(shell->topBar(), picture(QStringLiteral("top-bar-update-chip")));

    // The application and its pending deletions go before the context they refer to.
    app.reset();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    context.reset();
}

INSTANTIATE_TEST_SUITE_P(Languages, UpdateScreensTest, ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const ::testing::TestParamInfo<AppLanguage>& info) {
                             // The name ends that of each test; GoogleTest accepts letters, digits
                             // and underscores there.
                             return info.param == AppLanguage::en ? std::string("English") : std::string("French");
                         });
