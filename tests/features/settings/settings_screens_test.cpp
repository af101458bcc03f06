// The modules screen inside the application (its switches and the sidebar that follows them)
// and the settings screen: its cards in order, the language choice kept across a restart, and
// the logo card.

#include "support/database_test.h"
#include "support/installation.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/i18n/language_service.h"
#include "core/providers/app_context.h"
#include "core/router/app_router.h"
#include "core/router/router_view.h"
#include "features/settings/data/branding_service.h"
#include "features/settings/data/module_service.h"
#include "features/settings/presentation/pages/language_card.h"
#include "features/settings/presentation/pages/logo_card.h"
#include "features/settings/presentation/pages/modules_page.h"
#include "features/settings/presentation/pages/settings_cards.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/shell/presentation/app_shell.h"
#include "features/shell/presentation/sidebar.h"
#include "modules/modules.h"
#include "shared/widgets/active_switch.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>

namespace {

// Drives the whole application window through its settings and modules screens, clicking real
// widgets and then reading back widgets, notices, the sidebar or the database. The fixture hands
// its database to an application context, builds the window over that context, signs the
// administrator in and reaches pages through the router. A test that needs a second run calls
// stop() and then start() with a reopened database. The interface language and the current notice
// are shared by the whole process, so teardown resets the one and clears the other. Pages can be
// rebuilt after a change of language, rights or modules, so widget pointers are looked up again
// after such a step.
QString noticeText()
{
    return Notices::current() ? Notices::current()->message() : QString();
}

// After SetUp() the base class no longer holds the database: it has moved into the context, and
// tests reach it through m_context->database().
class SettingsScreensTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        useApplicationTheme();
        // Needs the database while the fixture still owns it, so it comes before the move on the
        // next line. The id it returns is what start() signs in with.
        m_adminId = setUpInstallation(*m_database, buildModuleRegistry());
        start(std::move(m_database));
    }

    void TearDown() override
    {
        stop();
        // The language is global to the process. A test that switched to English would otherwise
        // pass it on to the next one, whose expected texts are in French.
        I18n::setCurrent(AppLanguage::fr);
    }

    // The application over `database` and the catalogue's registry (or `registry`), signed in as
    // the administrator, as after a start.
    void start(std::unique_ptr<AppDatabase> database, std::optional<ModuleRegistry> registry = std::nullopt)
    {
        // The database is moved in, so each start() needs one of its own. Without a given registry
        // the catalogue's is built, which leaves planted cards to the test that asks for them.
        m_context = composeApplication(std::move(database), directories(), QString::fromLatin1(key),
                                       registry ? std::move(*registry) : buildModuleRegistry(), true);
        m_app = std::make_unique<OstrelApp>(*m_context);
        m_app->resize(1366, 860);
        m_app->show();
        // The ASSERT macros return from the enclosing function without a value, which is why this
        // helper returns void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app.get()));
        seedSession(*m_context, m_adminId);
        // Deletes at once the widgets queued with deleteLater() while the session was being
        // seeded, so that a later findChild() does not return one of them.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void stop()
    {
        // noticeText() reads the current notice without going through a particular window, so one
        // left over from this run could be mistaken for a message of the next.
        clearNotices();
        // The window goes first, then the widgets still queued for deletion, and the context last,
        // because the window was built over the context.
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_context.reset();
    }

    // Gives null when the location did not lead to a page of this type, hence the check after each
    // call. The pointer is good only until the screen is rebuilt.
    template <typename Page>
    Page* open(const QString& location)
    {
        m_app->router().go(location);
        // Must come before the search: findChild() returns the first match, which could be an
        // earlier page of the same type still waiting for its deletion.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_app->findChild<Page*>();
    }

    // Reads the entries from the live sidebar, not from the module registry, so it shows what the
    // user has on screen. It needs a signed-in window, where the content has a shell.
    QStringList sidebarPaths() const
    {
        QStringList paths;
        auto* shell = qobject_cast<AppShell*>(m_app->content()->shell());
        for (const NavigationItem& entry : shell->sidebar()->entries())
            paths << entry.path;
        return paths;
    }

    // The module screen's switch of `code`, found afresh (the screen may be built again).
    ActiveSwitch* switchOf(const QString& code) const
    {
        // Null can mean that no modules page is in the window or that the page has no switch for
        // this code. A test that expects null has to check first that the page is there.
        ModulesPage* page = m_app->findChild<ModulesPage*>();
        return page ? page->switchOf(code) : nullptr;
    }

    // Goes into the screenshot names, so the same call writes modules-fr.png or modules-en.png,
    // depending on the language in force.
    static QString language() { return I18n::isEnglish() ? QStringLiteral("en") : QStringLiteral("fr"); }

    // Kept across stop(), so that a second start() over the same file signs in the same
    // administrator.
    QString m_adminId;
    // Declared before the window, so that the implicit destruction, which runs in reverse order,
    // would also remove the window first.
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<OstrelApp> m_app;
};

TEST_F(SettingsScreensTest, TheModuleSwitchesFollowTheStoredSetAndTheSidebarFollowsThem)
{
    // With the page known to be there, the null switch expected below can only mean that the
    // module has none.
    ASSERT_NE(open<ModulesPage>(QStringLiteral("/settings/modules")), nullptr);
    // Mandatory modules have no switch; the others start off.
    EXPECT_EQ(switchOf(QStringLiteral("settings")), nullptr);
    ASSERT_NE(switchOf(QStringLiteral("retail")), nullptr);
    EXPECT_FALSE(switchOf(QStringLiteral("retail"))->isOn());
    EXPECT_FALSE(sidebarPaths().contains(QStringLiteral("/retail/returns")));
    EXPECT_FALSE(sidebarPaths().contains(QStringLiteral("/sales/history")));

    // On: the module and its dependencies at once, in the screen and in the sidebar.
    QTest::mouseClick(switchOf(QStringLiteral("retail")), Qt::LeftButton);
    // The switch is looked up at every poll and tested for null first, because the page may be
    // replaced while the wait is running.
    ASSERT_TRUE(waitUntil([&] { return switchOf(QStringLiteral("retail")) && switchOf(QStringLiteral("retail"))->isOn(); }));
    // Neither of these two was clicked: enabling retail brought them along, since it depends on
    // them.
    EXPECT_TRUE(switchOf(QStringLiteral("sales"))->isOn());
    EXPECT_TRUE(switchOf(QStringLiteral("inventory"))->isOn());
    EXPECT_TRUE(sidebarPaths().contains(QStringLiteral("/retail/returns")));
    EXPECT_TRUE(sidebarPaths().contains(QStringLiteral("/sales/history")));
    saveScreenshot(m_app.get(), QStringLiteral("modules-%1.png").arg(language()));

    // A module still needed is refused, the switch keeps the stored state.
    QTest::mouseClick(switchOf(QStringLiteral("sales")), Qt::LeftButton);
    // The text is compared in French, which is still the language here. It names both the module
    // refused and the one that needs it.
    EXPECT_EQ(noticeText(), QStringLiteral("Le module « Ventes » est requis par : Commerce de détail."));
    EXPECT_TRUE(switchOf(QStringLiteral("sales"))->isOn());
    clearNotices();

    // Off: the module's entries leave the sidebar, its dependencies stay.
    QTest::mouseClick(switchOf(QStringLiteral("retail")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return switchOf(QStringLiteral("retail")) && !switchOf(QStringLiteral("retail"))->isOn(); }));
    EXPECT_FALSE(sidebarPaths().contains(QStringLiteral("/retail/returns")));
    // Switching off does not cascade downwards: sales was enabled only on behalf of retail, yet it
    // stays on once retail is off.
    EXPECT_TRUE(sidebarPaths().contains(QStringLiteral("/sales/history")));

    // In English, then a user who may only look: the switches show but do not move.
    m_context->language().set(AppLanguage::en);
    // Waits only for the page to have its switches again in the new language. Their state plays no
    // part in this step.
    ASSERT_TRUE(waitUntil([&] { return switchOf(QStringLiteral("sales")) != nullptr; }));
    saveScreenshot(m_app.get(), QStringLiteral("modules-%1.png").arg(language()));
    // The session keeps this single right, without the one to change modules. The page is then
    // opened again, so that the switch examined belongs to the narrowed session.
    narrowSession(*m_context, {QStringLiteral("settings.view")});
    ASSERT_NE(open<ModulesPage>(QStringLiteral("/settings/modules")), nullptr);
    ASSERT_NE(switchOf(QStringLiteral("hotel")), nullptr);
    EXPECT_FALSE(switchOf(QStringLiteral("hotel"))->isEnabled());
}

TEST_F(SettingsScreensTest, TheSettingsCardsComeInTheirOrderWithTheCompanyAndComputerValues)
{
    SettingsPage* page = open<SettingsPage>(QStringLiteral("/settings"));
    ASSERT_NE(page, nullptr);
    QStringList names;
    // Collects the object names in the order of cards(). Comparing the whole list catches a
    // missing card, an extra one and two that changed places.
    for (QWidget* card : page->cards())
        names << card->objectName();
    // The parentheses around the list are needed: the preprocessor would otherwise take the commas
    // between the braces as separators of macro arguments.
    EXPECT_EQ(names, (QStringList {QStringLiteral("companyCard"), QStringLiteral("languageCard"),
                                   QStringLiteral("establishmentsCard"), QStringLiteral("updateCard"),
                                   QStringLiteral("logoCard"),
                                   QStringLiteral("printSettingsCard"), QStringLiteral("receiptPrinterCard"),
                                   QStringLiteral("scaleCard"), QStringLiteral("emailSettingsCard"), QStringLiteral("mobileMoneySettingsCard"),
                                   QStringLiteral("messageTemplatesCard"), QStringLiteral("loyaltySettingsCard"),
                                   QStringLiteral("computerCard"), QStringLiteral("versionBlock")}));

    // Each value label carries its caption in the settingLabel property, which lets the test look
    // values up by caption instead of by position.
    QMap<QString, QString> values;
    for (const QLabel* value : page->findChildren<QLabel*>(QStringLiteral("settingValue")))
        values.insert(value->property("settingLabel").toString(), value->text());
    EXPECT_EQ(values.value(QStringLiteral("Nom commercial")), QStringLiteral("Boutique Awa"));
    // A caption that is not on the page would give an empty string from value(). The dash
    // therefore shows that the line exists and has nothing to display.
    EXPECT_EQ(values.value(QStringLiteral("Raison sociale")), QStringLiteral("—"));
    EXPECT_EQ(values.value(QStringLiteral("Identifiant fiscal")), QStringLiteral("—"));
    EXPECT_EQ(values.value(QStringLiteral("Devise")), QStringLiteral("XAF (FCFA)"));
    EXPECT_EQ(values.value(QStringLiteral("Pays")), QStringLiteral("Cameroun"));
    EXPECT_EQ(values.value(QStringLiteral("Code du poste")), QStringLiteral("P01"));
    EXPECT_EQ(values.value(QStringLiteral("Données locales")), directories().root());
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("versionLabel"))->text(), QStringLiteral("Version 1.0.0"));

    // Missing and blank parts are dropped together with the comma: a street of one space and the
    // town Douala give "Douala", not " , Douala".
    EXPECT_EQ(shopAddressLine(std::nullopt, std::nullopt), QString());
    EXPECT_EQ(shopAddressLine(QStringLiteral(" "), QStringLiteral("Douala")), QStringLiteral("Douala"));
    EXPECT_EQ(shopAddressLine(QStringLiteral("Rue 12"), QStringLiteral("Douala")), QStringLiteral("Rue 12, Douala"));
}

TEST_F(SettingsScreensTest, ARefusalInTheLoyaltyCardLeavesThePageWhereItWas)
{
    SettingsPage* page = open<SettingsPage>(QStringLiteral("/settings"));
    ASSERT_NE(page, nullptr);
    QWidget* card = page->findChild<QWidget*>(QStringLiteral("loyaltySettingsCard"));
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(card, nullptr);
    ASSERT_NE(scroll, nullptr);
    scroll->ensureWidgetVisible(card);
    // Lets pending layout and scroll events take effect before the position is noted. Otherwise a
    // late move could look like a jump caused by the refusal.
    QCoreApplication::processEvents();
    const int scrolled = scroll->verticalScrollBar()->value();
    // The test means something only away from the top: at 0, a page that jumped back to its start
    // would pass the comparison below.
    ASSERT_GT(scrolled, 0);

    auto* spend = card->findChild<QLineEdit*>(QStringLiteral("spendPerPointField"));
    spend->setFocus();
    // Zero is the edge case: it is a valid number but not a positive one, so saving has to refuse
    // it.
    spend->setText(QStringLiteral("0"));
    QTest::mouseClick(card->findChild<QPushButton*>(QStringLiteral("saveButton")), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), QStringLiteral("Les valeurs du programme de fidélité doivent être positives."));
    // The same scroll area as before shows that the page was not rebuilt, which would have lost
    // both the position and the text typed.
    EXPECT_EQ(page->findChild<QScrollArea*>(), scroll);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(spend->text(), QStringLiteral("0"));
    // The refusal lies in the page's view, over none of the card's fields.
    const QRect notice(Notices::current()->mapToGlobal(QPoint(0, 0)), Notices::current()->size());
    // The notice and the fields have different parents, so both rectangles are mapped to global
    // coordinates before they are compared.
    for (QLineEdit* field : card->findChildren<QLineEdit*>())
        EXPECT_FALSE(notice.intersects(QRect(field->mapToGlobal(QPoint(0, 0)), field->size()))) << field->objectName().toStdString();
}

// An area of its own contributes three cards: one for everybody, one for a module not yet
// enabled, one for a right nobody holds. The screen places the first by its order among the
// catalogue's cards, the second once its module is switched on, the third never.
TEST_F(SettingsScreensTest, TheScreenLaysOutTheCardsItReceivesByOrderPermissionAndModule)
{
    // Returns a factory that the screen calls with itself as parent, and so as owner of the label.
    // The name is captured as a pointer, which is enough for string literals, as they live as long
    // as the program. It becomes the object name that shown() collects.
    const auto planted = [](const char* name) -> SettingsCardFactory {
        return [name](AppContext&, QWidget* screen) -> QWidget* {
            auto* card = new QLabel(QString::fromLatin1(name), screen);
            card->setObjectName(QString::fromLatin1(name));
            return card;
        };
    };
    std::vector<AreaContribution> contributions = areaContributions();
    // The three are appended after the catalogue's cards, so only their order value can move them:
    // 45 belongs between the update and logo cards. The locked card has order 5 and would stand
    // near the top if its permission did not keep it out.
    contributions.push_back({ .settingsCards = {
                                  { .order = 45, .build = planted("plantedCard") },
                                  { .order = 85, .module = QStringLiteral("hotel"), .build = planted("hotelCard") },
                                  { .order = 5, .permission = QStringLiteral("nobody.view"), .build = planted("lockedCard") },
                              } });
    ModuleList modules = coreModules();
    modules.insert(modules.end(), businessModules().begin(), businessModules().end());
    // The first application has to let go of the database before the same file is opened again.
    // The installation made in SetUp() is still in it, so the administrator's id remains valid.
    stop();
    start(openDatabase(), ModuleRegistry(std::move(modules), std::move(contributions)));

    // Looks the page up on each call and gives an empty list when there is none, so it can be
    // polled while the screen is being rebuilt.
    const auto shown = [&] {
        QStringList names;
        if (auto* page = m_app->findChild<SettingsPage*>()) {
            for (QWidget* card : page->cards())
                names << card->objectName();
        }
        return names;
    };
    ASSERT_NE(open<SettingsPage>(QStringLiteral("/settings")), nullptr);
    EXPECT_EQ(shown(), (QStringList {QStringLiteral("companyCard"), QStringLiteral("languageCard"),
                                     QStringLiteral("establishmentsCard"), QStringLiteral("updateCard"),
                                     QStringLiteral("plantedCard"),
                                     QStringLiteral("logoCard"), QStringLiteral("printSettingsCard"),
                                     QStringLiteral("receiptPrinterCard"), QStringLiteral("scaleCard"),
                                     QStringLiteral("emailSettingsCard"),
                                     QStringLiteral("mobileMoneySettingsCard"), QStringLiteral("messageTemplatesCard"),
                                     QStringLiteral("loyaltySettingsCard"), QStringLiteral("computerCard"),
                                     QStringLiteral("versionBlock")}));

    // Goes through the service, not through a switch, so the settings screen has to follow the
    // change without any action on it.
    m_context->service<ModuleService>().enable(m_context->requireSession(), QStringLiteral("hotel"));
    ASSERT_TRUE(waitUntil([&] { return shown().contains(QStringLiteral("hotelCard")); }));
    const QStringList names = shown();
    // Order 85 falls right after the receipt printer card. In the list above that card has index
    // 7, so the hotel card is expected at 8.
    EXPECT_EQ(names.indexOf(QStringLiteral("hotelCard")), names.indexOf(QStringLiteral("receiptPrinterCard")) + 1);
    EXPECT_FALSE(names.contains(QStringLiteral("lockedCard")));
}

TEST_F(SettingsScreensTest, TheLanguageChosenOnTheSettingsScreenIsStillInForceAfterARestart)
{
    SettingsPage* page = open<SettingsPage>(QStringLiteral("/settings"));
    ASSERT_NE(page, nullptr);
    m_app->resize(1366, 1450);  // the whole column in one picture
    saveScreenshot(m_app.get(), QStringLiteral("settings-fr.png"));

    SegmentedControl* selector = page->findChild<LanguageCard*>()->selector();
    EXPECT_EQ(selector->selected(), 0);
    QTest::mouseClick(selector->segments().at(1), Qt::LeftButton);
    // The language itself changes during the click. Only the rebuilt screen has to be waited for.
    EXPECT_TRUE(I18n::isEnglish());
    // The whole interface is worded anew, this screen included.
    ASSERT_TRUE(waitUntil([&] {
        // The page is looked up anew, because the one held in `page` may be deleted during the
        // rebuild.
        auto* shown = m_app->findChild<SettingsPage*>();
        return shown && shown->findChild<QLabel*>(QStringLiteral("versionLabel"))
            && shown->findChild<LanguageCard*>()->selector()->selected() == 1;
    }));
    saveScreenshot(m_app.get(), QStringLiteral("settings-en.png"));

    // A new run over the same file: start-up reads the saved language before anything is shown.
    stop();
    // Puts the global language back to French, so that English after the restart can only come
    // from the database.
    I18n::setCurrent(AppLanguage::fr);
    std::unique_ptr<AppDatabase> reopened = openDatabase();
    // Has to precede start(), which takes the database away and shows the window.
    I18n::setCurrent(LanguageService(*reopened).load());
    start(std::move(reopened));
    EXPECT_TRUE(I18n::isEnglish());
    page = open<SettingsPage>(QStringLiteral("/settings"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->findChild<LanguageCard*>()->selector()->selected(), 1);

    // And back to French.
    QTest::mouseClick(page->findChild<LanguageCard*>()->selector()->segments().at(0), Qt::LeftButton);
    // A new LanguageService reads the choice from the database, so this checks what was saved and
    // not merely the language in force.
    EXPECT_EQ(LanguageService(m_context->database()).load(), AppLanguage::fr);
}

TEST_F(SettingsScreensTest, TheLogoCardImportsByContentReplacesAndRemoves)
{
    SettingsPage* page = open<SettingsPage>(QStringLiteral("/settings"));
    ASSERT_NE(page, nullptr);
    LogoCard* card = page->findChild<LogoCard*>();
    ASSERT_NE(card->importButton(), nullptr);
    EXPECT_EQ(card->importButton()->text(), QStringLiteral("Importer un logo"));
    // The button exists but is hidden while there is no logo. isHidden() reports that explicit
    // state, whatever the visibility of the parents.
    EXPECT_TRUE(card->removeButton()->isHidden());

    // A JPEG under a .png name is taken for what it is.
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(QColor(0xE6, 0x5C, 0x00));
    const QString path = m_folder.filePath(QStringLiteral("logo.png"));
    // The explicit format overrides the suffix, which gives JPEG bytes in a file named logo.png.
    ASSERT_TRUE(image.save(path, "JPEG"));
    card->importFile(path);
    EXPECT_EQ(noticeText(), QStringLiteral("Logo enregistré."));
    ASSERT_TRUE(waitUntil([&] { return card->logo().has_value(); }));
    EXPECT_EQ(card->importButton()->text(), QStringLiteral("Remplacer"));
    EXPECT_FALSE(card->removeButton()->isHidden());
    // The audit entry must name the format found in the content, jpeg in spite of the .png name,
    // and the size in bytes of the imported file.
    EXPECT_EQ(m_context->database()
                  .customSelect(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'logo_update'"))
                  .front()
                  .at(0)
                  .toString(),
              QStringLiteral("{\"format\":\"jpeg\",\"size\":%1}").arg(QFileInfo(path).size()));
    clearNotices();

    // A GIF is refused and the stored logo stays.
    const QString gif = m_folder.filePath(QStringLiteral("logo.gif"));
    QFile file(gif);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is spelled out because the data contains zero bytes, at which a plain C string
    // would end: 6 characters, 7 escaped bytes and the semicolon make 14.
    file.write("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
    // Closing flushes the buffered bytes, so the import reads the complete file.
    file.close();
    card->importFile(gif);
    EXPECT_EQ(noticeText(), QStringLiteral("Le logo doit être une image PNG ou JPEG."));
    EXPECT_TRUE(card->logo().has_value());
    clearNotices();

    QTest::mouseClick(card->removeButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("Logo retiré."));
    ASSERT_TRUE(waitUntil([&] { return !card->logo().has_value(); }));
    EXPECT_EQ(card->importButton()->text(), QStringLiteral("Importer un logo"));
    clearNotices();

    // Someone who may only look sees the logo but no button.
    QFile jpeg(path);
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    // The card has just removed its logo, so one is stored again through the service while the
    // session still has the right to do so.
    m_context->service<BrandingService>().setLogo(m_context->requireSession(), jpeg.readAll());
    // Turns null when the card is deleted. The wait below needs that: until then a search could
    // return the old card, which still has its import button.
    const QPointer<LogoCard> old(card);
    narrowSession(*m_context, {QStringLiteral("settings.view")});
    ASSERT_TRUE(waitUntil([&] {
        auto* shown = m_app->findChild<SettingsPage*>();
        LogoCard* fresh = shown ? shown->findChild<LogoCard*>() : nullptr;
        return old.isNull() && fresh && fresh->logo().has_value();
    }));
    // For a reader the button is not created at all, unlike the remove button above, which exists
    // and is merely hidden.
    EXPECT_EQ(m_app->findChild<SettingsPage*>()->findChild<LogoCard*>()->importButton(), nullptr);
}

} // namespace
