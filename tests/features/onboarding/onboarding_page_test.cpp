// The first-run wizard on screen, driven as a user would: typing, choosing cards and chips,
// pressing the foot buttons; the set-up it ends with runs against the real database.

#include "support/fixtures/onboarding_ui_test.h"
#include "support/wait.h"

#include "features/onboarding/presentation/activity_card.h"
#include "features/onboarding/presentation/choice_chip.h"
#include "features/onboarding/presentation/onboarding_page.h"
#include "features/onboarding/presentation/steps_pane.h"

#include "core/i18n/app_language.h"
#include "core/security/session_notifier.h"
#include "core/database/app_settings.h"
#include "core/providers/configured_notifier.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Walks the five-step wizard through its widgets, found by object name, then reads the database
// and the session to see what the set-up left. What is typed stays in the page; the forward button
// checks the current step and either moves on or shows an error, and on the last step it starts
// the set-up in the background. The helpers must therefore be called in the order of the steps,
// and create() only on the last one. The steps are numbered from 0 in the code and from 1 on
// screen.
class OnboardingPageTest : public OnboardingUiTest
{
protected:
    OnboardingPage* showPage()
    {
        auto* page = new OnboardingPage(context());
        host(page, 1180, 780);
        return page;
    }

    // Sends real key presses, so the page sees an edit by the user and not a text set by the
    // program. The field is cleared first, since some start with a default such as "admin" or "0"
    // that would otherwise stay in front.
    static void type(QWidget* page, const QString& fieldName, const QString& text)
    {
        auto* field = page->findChild<QLineEdit*>(fieldName);
        ASSERT_NE(field, nullptr) << fieldName.toStdString();
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Types into the line edit of a composite field (a password field).
    static void typeInto(QWidget* page, const QString& containerName, const QString& text)
    {
        // The object name belongs to the outer widget, so the line edit has to be looked up inside
        // it.
        QWidget* container = page->findChild<QWidget*>(containerName);
        ASSERT_NE(container, nullptr) << containerName.toStdString();
        auto* field = container->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->clear();
        QTest::keyClicks(field, text);
    }

    // On the last step this same button starts the set-up; use create() there, which also waits
    // for the end.
    static void forward(QWidget* page) { clickButton(page, QStringLiteral("nextButton")); }
    static void back(QWidget* page) { clickButton(page, QStringLiteral("previousButton")); }

    // A missing label gives a text that names it, so the comparison fails with a readable message
    // instead of a null pointer.
    static QString shown(QWidget* page, const QString& labelName)
    {
        auto* label = page->findChild<QLabel*>(labelName);
        return label ? label->text() : QStringLiteral("<no label %1>").arg(labelName);
    }

    // Returns null for a code without a box on the page.
    static QCheckBox* moduleBox(QWidget* page, const QString& code)
    {
        return page->findChild<QCheckBox*>(QStringLiteral("moduleCheck_") + code);
    }

    // Fills the administrator step with a valid account.
    static void typeAdministrator(QWidget* page, const QString& identifier = QStringLiteral("admin"))
    {
        // Works on the administrator step only. The identifier can be replaced, so a test can pass
        // one that the step or the set-up refuses.
        type(page, QStringLiteral("fullNameField"), QStringLiteral("Awa Diallo"));
        type(page, QStringLiteral("usernameField"), identifier);
        typeInto(page, QStringLiteral("passwordField"), QStringLiteral("secret123"));
        typeInto(page, QStringLiteral("confirmationField"), QStringLiteral("secret123"));
    }

    // Presses "Créer mon entreprise" and waits for the set-up to end.
    static void create(OnboardingPage* page)
    {
        forward(page);
        // Checked right after the click: the set-up runs beside the event loop, and a step refused
        // by the page would never become busy.
        ASSERT_TRUE(page->isBusy());
        // Both buttons are locked for the duration, so the set-up cannot be started twice nor its
        // answers changed while it runs.
        EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("nextButton"))->isEnabled());
        EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("previousButton"))->isEnabled());
        ASSERT_TRUE(waitUntil([page] { return !page->isBusy(); }, std::chrono::seconds(30))) << "the set-up never ended";
    }
};

TEST_F(OnboardingPageTest, WalkingTheWizardWithItsDefaultsSetsTheComputerUpAndSignsIn)
{
    OnboardingPage* page = showPage();
    // Attached before the first step, so the single change expected at the end counts the whole
    // walk.
    QSignalSpy configured(&context().configured(), &ConfiguredNotifier::changed);

    EXPECT_EQ(shown(page, QStringLiteral("stepCounter")), QStringLiteral("Étape 1 sur 5"));
    EXPECT_EQ(shown(page, QStringLiteral("stepHeading")), QStringLiteral("Présentez votre entreprise"));
    // There is no step to go back to from the first one.
    EXPECT_FALSE(page->findChild<QPushButton*>(QStringLiteral("previousButton"))->isVisible());
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("countryField"))->text(), QStringLiteral("Cameroun"));
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("currencyField"))->currentText(), QStringLiteral("XAF — FCFA"));
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("currencyField"))->count(), 6);
    EXPECT_EQ(page->findChild<QComboBox*>(QStringLiteral("timezoneField"))->currentText(), QStringLiteral("Africa/Douala"));
    type(page, QStringLiteral("nameField"), QStringLiteral("Boutique Awa"));
    type(page, QStringLiteral("cityField"), QStringLiteral("Douala"));
    type(page, QStringLiteral("phoneField"), QStringLiteral("+237 699 00 00 00"));
    saveScreenshot(page->window(), QStringLiteral("wizard-1-company.png"));
    forward(page);

    EXPECT_EQ(page->currentStep(), 1);
    EXPECT_EQ(shown(page, QStringLiteral("stepHeading")), QStringLiteral("Quelle est votre activité ?"));
    // The shop is chosen from the start, which is why the next step can be reached without a
    // click.
    EXPECT_TRUE(page->findChild<ActivityCard*>(QStringLiteral("activityCard_shop"))->isChecked());
    saveScreenshot(page->window(), QStringLiteral("wizard-2-activity.png"));
    forward(page);

    EXPECT_EQ(page->currentStep(), 2);
    EXPECT_EQ(shown(page, QStringLiteral("stepHeading")), QStringLiteral("Modules recommandés"));
    // These are the modules recommended for a shop. The loop after it checks that those of other
    // trades stay unticked, so a page that ticked everything would fail.
    for (const char* code : { "dashboard", "sales", "inventory", "purchases", "suppliers", "retail", "reports" })
        EXPECT_TRUE(moduleBox(page, QString::fromLatin1(code))->isChecked()) << code;
    for (const char* code : { "hotel", "restaurant", "pharmacy", "supermarket" })
        EXPECT_FALSE(moduleBox(page, QString::fromLatin1(code))->isChecked()) << code;
    // The settings module cannot be unticked; further down, it is among the modules recorded for
    // the establishment.
    EXPECT_FALSE(moduleBox(page, QStringLiteral("settings"))->isEnabled());
    saveScreenshot(page->window(), QStringLiteral("wizard-3-modules.png"));
    forward(page);

    EXPECT_EQ(page->currentStep(), 3);
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("usernameField"))->text(), QStringLiteral("admin"));
    typeAdministrator(page);
    saveScreenshot(page->window(), QStringLiteral("wizard-4-administrator.png"));
    forward(page);

    EXPECT_EQ(page->currentStep(), 4);
    EXPECT_EQ(shown(page, QStringLiteral("stepCounter")), QStringLiteral("Étape 5 sur 5"));
    // The caption changes on the last step because the button now creates the business instead of
    // moving on.
    EXPECT_EQ(page->findChild<QPushButton*>(QStringLiteral("nextButton"))->text(), QStringLiteral("Créer mon entreprise"));
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("taxRateField"))->text(), QStringLiteral("0"));
    {
        // Reached by the keyboard, the rate is selected: what is typed replaces it.
        auto* tax = page->findChild<QLineEdit*>(QStringLiteral("taxRateField"));
        // A widget receives the keyboard focus only in an active window.
        tax->window()->activateWindow();
        // The focus is first put elsewhere, so that the tax field really gains it, and with the
        // Tab reason that a keyboard user would cause.
        page->findChild<QPushButton*>(QStringLiteral("nextButton"))->setFocus(Qt::TabFocusReason);
        tax->setFocus(Qt::TabFocusReason);
        // The selection may follow the focus a little later, so both are awaited together.
        EXPECT_TRUE(waitUntil([tax] { return tax->hasFocus() && tax->hasSelectedText(); }, std::chrono::seconds(3)));
        // Had the default not been selected, the typed text would have joined the "0" instead of
        // replacing it.
        QTest::keyClicks(tax, QStringLiteral("19,25"));
        EXPECT_EQ(tax->text(), QStringLiteral("19,25"));
        // Back to the default, because the stored rate is compared with 0 at the end.
        tax->setText(QStringLiteral("0"));
    }
    // Left out by default, so four payment methods are expected in the database and not five.
    EXPECT_FALSE(page->findChild<ChoiceChip*>(QStringLiteral("paymentChip_cheque"))->isChecked());
    saveScreenshot(page->window(), QStringLiteral("wizard-5-configuration.png"));
    create(page);

    EXPECT_EQ(page->errorText(), QString());
    // One change and no more: listeners must not be told twice that the computer is configured.
    EXPECT_EQ(configured.count(), 1);
    EXPECT_TRUE(context().configured().isConfigured());
    // The set-up also signs the new administrator in, so the session is there without a login.
    const std::optional<AppSession>& session = context().sessionNotifier().session();
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->user.username, QStringLiteral("admin"));
    EXPECT_EQ(session->user.fullName, QStringLiteral("Awa Diallo"));
    EXPECT_EQ(session->establishment.name, QStringLiteral("Boutique Awa"));
    EXPECT_EQ(session->establishment.code, QStringLiteral("EST01"));
    EXPECT_EQ(session->establishment.city, QStringLiteral("Douala"));
    EXPECT_EQ(session->organization.country, QStringLiteral("Cameroun"));
    EXPECT_EQ(session->organization.currencyCode, QStringLiteral("XAF"));
    EXPECT_EQ(session->deviceShortCode, QStringLiteral("P01"));

    const QString shop = session->establishment.id;
    EXPECT_EQ(count(QStringLiteral("organizations")), 1);
    // Only the primary activity was chosen, so the establishment has a single activity row.
    EXPECT_EQ(count(QStringLiteral("establishment_activities"), QStringLiteral("establishment_id = ?"), { shop }), 1);
    for (const char* code : { "retail", "inventory", "suppliers", "reports", "settings" })
        EXPECT_EQ(count(QStringLiteral("establishment_modules"),
                        QStringLiteral("establishment_id = ? AND module_id IN (SELECT id FROM modules WHERE code = ?)"),
                        { shop, QString::fromLatin1(code) }),
                  1)
            << code;
    // Counted over all establishments, so the hotel module must not have been recorded anywhere.
    EXPECT_EQ(count(QStringLiteral("establishment_modules"),
                    QStringLiteral("module_id IN (SELECT id FROM modules WHERE code = 'hotel')")),
              0);
    // Ordered by rowid, which follows the insertions here, so the comparison also checks the order
    // in which the methods were created.
    const SqlRows methods = database().customSelect(
        QStringLiteral("SELECT code FROM payment_methods WHERE establishment_id = ? ORDER BY rowid"), { shop });
    QStringList codes;
    for (const SqlRow& row : methods)
        codes << row.at(0).toString();
    EXPECT_EQ(codes, (QStringList { QStringLiteral("cash"), QStringLiteral("mobile_money"), QStringLiteral("card"),
                                    QStringLiteral("transfer") }));
    // Reads one setting of this establishment: first row, first column. A key that was not stored
    // has no first row.
    const auto setting = [this, &shop](const char* key) {
        return database()
            .customSelect(QStringLiteral("SELECT value FROM app_settings WHERE key = ? AND establishment_id = ?"),
                          { QString::fromLatin1(key), shop })
            .at(0)
            .at(0)
            .toString();
    };
    EXPECT_EQ(setting("default_tax_rate_bp"), QStringLiteral("0"));
    EXPECT_EQ(setting("receipt_footer"), QStringLiteral("Merci pour votre confiance !"));
}

// The modules step is long enough to scroll, the activity step is not: the step column must
// stand at the same place on both, in either language.
TEST_F(OnboardingPageTest, EachStepFocusesItsFirstFieldAndEnterPressesTheFocusedButton)
{
    OnboardingPage* page = showPage();
    page->window()->activateWindow();
    // The focus checks mean little before the window is on screen, so the test stops here if it
    // never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page->window()));
    auto* forwardButton = page->findChild<QPushButton*>(QStringLiteral("nextButton"));
    EXPECT_NE(qobject_cast<QLineEdit*>(page->focusWidget()), nullptr);
    // The name is the one answer without a default; without it the first step would refuse to move
    // on.
    type(page, QStringLiteral("nameField"), QStringLiteral("Boutique Awa"));
    // Starts on steps 0, 1 and 2 in turn. Each Enter on the forward button adds one, so the loop
    // ends on step 3.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(page->currentStep(), step);
        // The focus is on a control of the step itself, never on the foot's buttons.
        QWidget* focused = page->focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_NE(focused, forwardButton);
        EXPECT_TRUE(focused->isVisible());
        forwardButton->setFocus();
        QTest::keyClick(forwardButton, Qt::Key_Return);
    }
    EXPECT_EQ(page->currentStep(), 3);
    auto* first = qobject_cast<QLineEdit*>(page->focusWidget());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Being a line edit is not enough: the focus has to be inside the administrator step and not
    // in a field of a page left behind.
    EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("administratorStep"))->isAncestorOf(first));

    // Enter on the focused "Précédent" goes back.
    auto* backButton = page->findChild<QPushButton*>(QStringLiteral("previousButton"));
    backButton->setFocus();
    // Key_Enter is the key of the numeric pad, while the loop above used Key_Return, so both are
    // covered.
    QTest::keyClick(backButton, Qt::Key_Enter);
    EXPECT_EQ(page->currentStep(), 2);
}

TEST_F(OnboardingPageTest, TheStepColumnKeepsItsPlaceWhenAStepNeedsTheScrollBar)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        // Tall enough for the activities to fit without scrolling.
        auto* page = new OnboardingPage(context());
        host(page, 1180, 1000);
        type(page, QStringLiteral("nameField"), QStringLiteral("Boutique Awa"));
        forward(page);
        ASSERT_EQ(page->currentStep(), 1);
        QWidget* heading = page->findChild<QLabel*>(QStringLiteral("stepHeading"));
        QScrollBar* bar = page->findChild<QScrollArea*>()->verticalScrollBar();
        // The comparison needs one step without a scroll bar and one with it; if the bar showed
        // already, the test would prove nothing.
        ASSERT_FALSE(bar->isVisible());
        // Taken in the page's coordinates, position and size together, so a heading that shifts
        // sideways or becomes narrower is noticed.
        const QRect onActivities(heading->mapTo(page, QPoint(0, 0)), heading->size());
        forward(page);
        ASSERT_EQ(page->currentStep(), 2);
        ASSERT_TRUE(waitUntil([bar] { return bar->isVisible(); }, std::chrono::seconds(2)));
        // Measures again at each call, because the layout can still move while the wait goes on.
        const auto place = [page, heading] { return QRect(heading->mapTo(page, QPoint(0, 0)), heading->size()); };
        // Once the layout has settled after the scroll bar appeared.
        EXPECT_TRUE(waitUntil([&] { return place() == onActivities; }, std::chrono::seconds(1)))
            << place().x() << " " << place().width() << " against " << onActivities.x() << " " << onActivities.width();
        saveScreenshot(page->window(), QStringLiteral("wizard-3-modules-%1.png")
                                           .arg(language == AppLanguage::en ? QStringLiteral("en") : QStringLiteral("fr")));
        // Each language gets a page of its own, built after the change of language.
        delete page;
    }
    // The language is shared by the whole process, and the other tests compare French texts.
    I18n::setCurrent(AppLanguage::fr);
}

TEST_F(OnboardingPageTest, ARefusedStepShowsItsMessageAndStaysWhereItIs)
{
    OnboardingPage* page = showPage();
    // Three blanks are not a name: the step judges the trimmed text.
    type(page, QStringLiteral("nameField"), QStringLiteral("   "));
    forward(page);
    EXPECT_EQ(page->currentStep(), 0);
    EXPECT_EQ(page->errorText(), QStringLiteral("Le nom commercial est obligatoire."));
    saveScreenshot(page->window(), QStringLiteral("wizard-refused-step.png"));

    // Passing the step clears the message.
    type(page, QStringLiteral("nameField"), QStringLiteral("Boutique Awa"));
    forward(page);
    EXPECT_EQ(page->currentStep(), 1);
    EXPECT_EQ(page->errorText(), QString());
    // Two steps forward, over the activity and the modules, whose defaults are accepted as they
    // stand.
    forward(page);
    forward(page);
    ASSERT_EQ(page->currentStep(), 3);

    // Two characters, one short of the minimum of three that the message gives.
    typeAdministrator(page, QStringLiteral("ab"));
    forward(page);
    EXPECT_EQ(page->errorText(), QStringLiteral("L'identifiant doit contenir au moins 3 caractères."));
    type(page, QStringLiteral("usernameField"), QStringLiteral("admin"));
    // Differs from the password in its last character only.
    typeInto(page, QStringLiteral("confirmationField"), QStringLiteral("secret124"));
    forward(page);
    EXPECT_EQ(page->currentStep(), 3);
    EXPECT_EQ(page->errorText(), QStringLiteral("Les mots de passe ne correspondent pas."));

    // Going back clears the message and keeps what was typed.
    back(page);
    EXPECT_EQ(page->currentStep(), 2);
    // The message belonged to the step that was left, so it must not follow the user to another
    // one.
    EXPECT_EQ(page->errorText(), QString());
    forward(page);
    EXPECT_EQ(page->findChild<QLineEdit*>(QStringLiteral("fullNameField"))->text(), QStringLiteral("Awa Diallo"));
    // Only the confirmation is typed again. The step passes, so the identifier and the password
    // survived the way back too.
    typeInto(page, QStringLiteral("confirmationField"), QStringLiteral("secret123"));
    forward(page);
    ASSERT_EQ(page->currentStep(), 4);

    // Two commas cannot make a number, whereas the single comma typed next is accepted as the
    // decimal sign.
    type(page, QStringLiteral("taxRateField"), QStringLiteral("19,2,5"));
    forward(page);
    EXPECT_EQ(page->errorText(), QStringLiteral("Taux de taxe invalide (ex. 19,25)."));
    type(page, QStringLiteral("taxRateField"), QStringLiteral("19,25"));
    // These four are ticked by default, so one click on each unticks it and leaves no method at
    // all.
    for (const char* code : { "cash", "mobile_money", "card", "transfer" })
        QTest::mouseClick(page->findChild<ChoiceChip*>(QStringLiteral("paymentChip_") + QString::fromLatin1(code)),
                          Qt::LeftButton);
    EXPECT_TRUE(page->answers().paymentMethods.isEmpty());
    forward(page);
    EXPECT_EQ(page->errorText(), QStringLiteral("Choisissez au moins un moyen de paiement."));
    // The last step was refused by the page itself, so no set-up was started and the database has
    // no organisation.
    EXPECT_FALSE(page->isBusy());
    EXPECT_FALSE(context().configured().isConfigured());
    EXPECT_EQ(count(QStringLiteral("organizations")), 0);
}

TEST_F(OnboardingPageTest, ARefusalOfTheSetUpStaysOnTheLastStepAndTheCorrectedRequestPasses)
{
    OnboardingPage* page = showPage();
    type(page, QStringLiteral("nameField"), QStringLiteral("Boutique Awa"));
    // Three steps forward, from the company at 0 to the administrator at 3.
    forward(page);
    forward(page);
    forward(page);
    // Long enough for the step, but the set-up allows no space in an identifier.
    typeAdministrator(page, QStringLiteral("awa diallo"));
    forward(page);
    // The decimal point is accepted as well as the comma used in the other tests.
    type(page, QStringLiteral("taxRateField"), QStringLiteral("19.25"));
    // The page finds nothing wrong, so the set-up really starts; the refusal comes from the set-up
    // itself and arrives when the page stops being busy.
    create(page);

    EXPECT_EQ(page->currentStep(), 4);
    EXPECT_EQ(page->errorText(), QStringLiteral("L'identifiant doit contenir 3 à 40 caractères (lettres, chiffres, . _ -)."));
    EXPECT_TRUE(page->findChild<QPushButton*>(QStringLiteral("nextButton"))->isEnabled());
    EXPECT_FALSE(context().configured().isConfigured());
    EXPECT_FALSE(context().sessionNotifier().session().has_value());
    // The refused set-up must leave no row behind, not even in the synchronisation queue, or the
    // corrected attempt would meet the remains of the first.
    EXPECT_EQ(count(QStringLiteral("organizations")), 0);
    EXPECT_EQ(count(QStringLiteral("devices")), 0);
    EXPECT_EQ(count(QStringLiteral("sync_queue")), 0);
    // The answers keep the rate as it was typed, not as the number that will be stored.
    EXPECT_EQ(page->answers().taxRate, QStringLiteral("19.25"));
    saveScreenshot(page->window(), QStringLiteral("wizard-refused-setup.png"));

    // One step back reaches the administrator. Only the identifier is corrected, and the other
    // answers are used again as they are.
    back(page);
    type(page, QStringLiteral("usernameField"), QStringLiteral("awa.diallo"));
    forward(page);
    create(page);
    EXPECT_EQ(page->errorText(), QString());
    EXPECT_TRUE(context().configured().isConfigured());
    ASSERT_TRUE(context().sessionNotifier().session().has_value());
    EXPECT_EQ(context().sessionNotifier().session()->user.username, QStringLiteral("awa.diallo"));
    // The rate is stored as a whole number of hundredths of a percent: 19.25 × 100 = 1925.
    EXPECT_EQ(database()
                  .customSelect(QStringLiteral("SELECT value FROM app_settings WHERE key = 'default_tax_rate_bp'"))
                  .at(0)
                  .at(0)
                  .toString(),
              QStringLiteral("1925"));
}

TEST_F(OnboardingPageTest, EnterAfterAClickOnAnActivityGoesToTheNextStep)
{
    OnboardingPage* page = showPage();
    type(page, QStringLiteral("nameField"), QStringLiteral("Chez Awa"));
    forward(page);
    // Remembered instead of written as a number, so the check below is simply one step further.
    const int activities = page->currentStep();
    auto* restaurant = page->findChild<ActivityCard*>(QStringLiteral("activityCard_restaurant"));
    QTest::mouseClick(restaurant, Qt::LeftButton);
    ASSERT_TRUE(restaurant->isChecked());
    // The application has no focus widget while its window is inactive; the key then goes to the
    // page itself.
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : page;
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_EQ(page->currentStep(), activities + 1) << "Enter chose the card again instead of going on";
    // Going on must not undo the choice: the card is still ticked after Enter.
    EXPECT_TRUE(restaurant->isChecked());
}

TEST_F(OnboardingPageTest, TheActivitiesChosenOnScreenDecideTheModulesUntilChangedByHand)
{
    OnboardingPage* page = showPage();
    type(page, QStringLiteral("nameField"), QStringLiteral("Chez Awa"));
    forward(page);

    // The primary activity is a single choice, so clicking the restaurant releases the shop that
    // was ticked from the start.
    QTest::mouseClick(page->findChild<ActivityCard*>(QStringLiteral("activityCard_restaurant")), Qt::LeftButton);
    EXPECT_TRUE(page->findChild<ActivityCard*>(QStringLiteral("activityCard_restaurant"))->isChecked());
    EXPECT_FALSE(page->findChild<ActivityCard*>(QStringLiteral("activityCard_shop"))->isChecked());
    // The primary activity is not offered among the secondary ones.
    EXPECT_FALSE(page->findChild<ChoiceChip*>(QStringLiteral("secondaryChip_restaurant"))->isVisible());
    // The shop is no longer the primary activity, so it can now be chosen as a secondary one.
    EXPECT_TRUE(page->findChild<ChoiceChip*>(QStringLiteral("secondaryChip_shop"))->isVisible());
    forward(page);
    for (const char* code : { "inventory", "purchases", "suppliers", "restaurant" })
        EXPECT_TRUE(moduleBox(page, QString::fromLatin1(code))->isChecked()) << code;
    // Recommended for the shop but not for the restaurant, so it goes with the change of activity.
    EXPECT_FALSE(moduleBox(page, QStringLiteral("retail"))->isChecked());

    back(page);
    // Another primary activity works the recommendation out afresh: the restaurant's modules are
    // replaced and not added to.
    QTest::mouseClick(page->findChild<ActivityCard*>(QStringLiteral("activityCard_hotel")), Qt::LeftButton);
    forward(page);
    for (const char* code : { "hotel", "services" })
        EXPECT_TRUE(moduleBox(page, QString::fromLatin1(code))->isChecked()) << code;
    for (const char* code : { "restaurant", "inventory", "purchases" })
        EXPECT_FALSE(moduleBox(page, QString::fromLatin1(code))->isChecked()) << code;

    // Ticking pharmacy takes what it needs; unticking catalog leaves sales ticked.
    moduleBox(page, QStringLiteral("pharmacy"))->click();
    for (const char* code : { "pharmacy", "sales", "catalog", "cash", "inventory", "purchases", "suppliers" })
        EXPECT_TRUE(moduleBox(page, QString::fromLatin1(code))->isChecked()) << code;
    // Ticking spreads to the modules that are needed, but unticking does not spread to those that
    // depend on this one.
    moduleBox(page, QStringLiteral("catalog"))->click();
    EXPECT_FALSE(moduleBox(page, QStringLiteral("catalog"))->isChecked());
    EXPECT_TRUE(moduleBox(page, QStringLiteral("sales"))->isChecked());

    // Back and forth without touching the activities keeps the hand-made choice…
    back(page);
    forward(page);
    EXPECT_TRUE(moduleBox(page, QStringLiteral("pharmacy"))->isChecked());
    EXPECT_FALSE(moduleBox(page, QStringLiteral("catalog"))->isChecked());

    // …and a secondary activity discards it.
    back(page);
    QTest::mouseClick(page->findChild<ChoiceChip*>(QStringLiteral("secondaryChip_bar")), Qt::LeftButton);
    // The primary activity is kept apart, so the list holds the bar alone.
    EXPECT_EQ(page->answers().secondaryActivities, QStringList { QStringLiteral("bar") });
    saveScreenshot(page->window(), QStringLiteral("wizard-2-activity-chosen.png"));
    forward(page);
    // The module ticked by hand is gone and the catalogue unticked by hand is back, so the
    // recommendation for a hotel with a bar has replaced both choices.
    EXPECT_FALSE(moduleBox(page, QStringLiteral("pharmacy"))->isChecked());
    for (const char* code : { "hotel", "restaurant", "catalog" })
        EXPECT_TRUE(moduleBox(page, QString::fromLatin1(code))->isChecked()) << code;
}

// The pane at the side has its own idea of the current step, so it is compared after moves made
// with Enter, with the forward button and with the back button.
TEST_F(OnboardingPageTest, TheStepsPaneFollowsTheCurrentStepAndEnterMovesOn)
{
    OnboardingPage* page = showPage();
    auto* pane = page->findChild<StepsPane*>();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->currentStep(), 0);
    // The labels are numbered from 0, so the fifth and last one is number 4.
    EXPECT_EQ(pane->stepLabel(0)->text(), QStringLiteral("Entreprise"));
    EXPECT_EQ(pane->stepLabel(4)->text(), QStringLiteral("Configuration"));
    type(page, QStringLiteral("nameField"), QStringLiteral("Boutique Awa"));
    // Enter in a field moves on as the forward button does.
    QTest::keyClick(page->findChild<QLineEdit*>(QStringLiteral("nameField")), Qt::Key_Return);
    EXPECT_EQ(page->currentStep(), 1);
    forward(page);
    EXPECT_EQ(pane->currentStep(), 2);
    // The pane has to follow backwards too, from 2 to 1.
    back(page);
    EXPECT_EQ(pane->currentStep(), 1);
}

} // namespace
