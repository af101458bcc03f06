// The whole program in English: every screen of every module, and every dialog or menu its
// buttons open, read as a user reads it; a French word outside the texts that stay French by
// design (and the shop's own data) fails the walk, naming the text and where it was shown.
// WALK_TRACE=1 in the environment logs each press and each dialog read.

#include "shown_texts.h"

#include "support/fixtures/startup_fixture.h"
#include "support/screenshots.h"
#include "support/widget_test.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/database/reference_data_seeder.h"
#include "core/database/sync_queue_writer.h"
#include "core/i18n/language_service.h"
#include "core/platform/desktop_launcher.h"
#include "core/providers/app_context.h"
#include "core/router/app_router.h"
#include "core/router/router_view.h"
#include "core/security/password_hasher.h"
#include "core/security/session_notifier.h"
#include "core/utils/ids.h"
#include "features/auth/presentation/login_page.h"
#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/laundry/data/laundry_service.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/shell/presentation/app_shell.h"
#include "features/shell/presentation/sidebar.h"
#include "features/workshop/data/workshop_service.h"
#include "modules/modules.h"
#include "shared/widgets/password_field.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>

namespace {

// Texts that stay French in English by design, each with why; searched inside the shown text and
// left out before its words are read.
struct Allowed {
    const char* pattern;
    const char* why;
};

const std::vector<Allowed>& allowedFrench()
{
    static const std::vector<Allowed> list {
        // The shop's own data: typed at set-up or by this walk, or stored by the set-up in French.
        { "Awa Diallo|Awa Stores|Paul Mbarga|Mango juice|Shirt wash|Terrace|Brakes|MJ-1|\\(EST\\d+\\)", "the shop's own data" },
        { "^Dépôt pressing |^(Table \\S+|À emporter) — commande ", "the notes stored with a trade's sale" },
        { "^(Administrateur|Responsable|Caissier|Gestionnaire de stock|Comptable|Commercial|Employé)$",
          "the names of the system roles, stored with the organisation" },
        // Shown as they stand in both languages.
        { "Français", "the name of the French language" },
        { "^Mon$", "Monday in the calendar (an English word)" },
        { "vs période précédente", "the trend caption of the indicators" },
        { "Aucune vente sur la période\\.", "the empty chart's line" },
        { "^(Socle commun|Modules métiers)$", "the two groups of the modules screen" },
        { "^(Aujourd'hui|Hier|Cette semaine|Ce mois|Mois dernier|Cette année)$", "the period chips" },
        { "^(Produit physique|Produit composé)$|^Produit physique  •|^Produit composé  •", "the product type labels" },
        { "^(Désignation \\*|Prix de vente \\*|Prix d'achat|Prix promotionnel|Référence interne|Seuil d'alerte|"
          "Taxe \\(incluse\\)|Code-barres)$",
          "the product form's field labels" },
        { "^(Mouvements|État des stocks)$", "the stock screen's tabs" },
        { "^File d'envoi$", "the synchronisation screen's queue tab" },
        { " — (modification|suppression)$", "the synchronisation queue's update and delete labels" },
        { "^(Ventes analysées|Délai de livraison|Couverture voulue|jours)$", "the reorder screen's parameters" },
        { "^(Serveur SMTP|Identifiant|Mot de passe|Adresse d'expédition|Nom affiché|Destinataires des rapports|"
          "smtp\\.exemple\\.com|souvent l'adresse e-mail|factures@exemple\\.com|direction@exemple\\.com, compta@exemple\\.com|"
          "Aucune \\(réseau local\\))$",
          "the e-mail settings' field labels, hints and security modes" },
        { "^(Facture / reçu|Relance de créance|Rappel de rendez-vous|Commande / article prêt|"
          "Confirmation de réservation)",
          "the message templates' names" },
        { "^Bonjour .*, (sauf erreur de notre part|votre .* \\(n° |merci pour votre achat|nous vous rappelons|"
          "votre réservation).*$|^régler chez .*Merci de passer nous voir ou de régler par$|Bonne journée !|"
          "^prêt chez .*Nous vous attendons !$",
          "the message templates' default texts" },
        { "/Documents/OStrel/\\S+|^\\S*[^\\s/]+/[^\\s/]+\\.(pdf|xlsx|csv)$",
          "the path of a saved document, or its end on a line of its own when the path wraps" },
        // Trade screens.
        { "^(Remise en %|Prix promotionnel|Lot \\(X achetés, Y payés\\)|Produit|Famille|Rayon|Tout le magasin)$",
          "the promotion kinds and targets" },
        { "^(Poids|Prix)$| (poids|prix) \\(", "the scale label's value kinds" },
        { "^Code non reconnu \\(13 chiffres, clé de contrôle EAN-13\\)\\.$", "the scale test's unknown code" },
        { "^(Comprimé|Gélule|Sirop|Suspension buvable|Sachet|Injectable|Pommade|Crème|Collyre|Suppositoire|Spray|Autre)$",
          "the galenic forms" },
        { "^Vérification impossible : ", "the start of a failed update check" },
        { "^(Brouillon|Envoyé|Accepté|Refusé|Facturé|Annulé)$", "the quote status filter" },
        { "^(Mensuelle|Trimestrielle|Annuelle)$", "the contract periods" },
        { "^(Comptoir|Téléphone|En ligne|Agence de voyage|Entreprise)$", "the booking sources" },
        { "\\b(lun|mar|mer|jeu|ven|sam|dim)\\.|\\b(janv|févr|avr|juil|sept|oct|nov|déc)\\.|\\b(mars|mai|juin|août)\\b",
          "the hotel's short day and month names" },
        { "^(Reçus|Devis remis|En cours|Terminés — à livrer)$", "the workshop board's columns" },
        { "^(Tous|En atelier|Devis remis|À livrer|Livrés|Annulés)$", "the work orders' filter chips" },
        { "^(Véhicule|Équipement)$", "the kinds of a workshop asset" },
        { "^(Reçu le |Prévu pour le |Devis |Travaux commencés le |Terminé le |Livré le |Annulé : )",
          "the fixed beginnings of a work order's reception card" },
        { "^N°$", "the number column of the work orders" },
        { "^(À traiter|Prêts|Rendus|Annulés)$", "the laundry's tabs" },
        { "\\d+ pièce\\(s\\), \\d+ prête\\(s\\)|· retrait ", "a laundry deposit's line" },
        { "à l'instant", "a table's waiting time" },
    };
    return list;
}

QString withoutAllowed(QString text)
{
    for (const Allowed& allowed : allowedFrench())
        text.remove(QRegularExpression(QString::fromUtf8(allowed.pattern)));
    return text;
}

class EnglishProgramTest : public StartupTest
{
protected:
    void SetUp() override
    {
        StartupTest::SetUp();
        useApplicationTheme();
        DesktopLauncher::recordInstead([](const QUrl&) { return true; });

        // A computer set up in English, every module on.
        start();
        AppDatabase& database = app()->context().database();
        const ModuleRegistry& registry = app()->context().moduleRegistry();
        I18n::setCurrent(AppLanguage::en);
        ReferenceDataSeeder(database, registry).run();
        SetupRequest request;
        request.name = QStringLiteral("Awa Stores");
        request.country = QStringLiteral("Cameroon");
        request.adminFullName = QStringLiteral("Awa Diallo");
        request.adminPassword = QStringLiteral("secret123");
        request.taxRateBp = 1925;
        request.paymentMethods = { QStringLiteral("cash"), QStringLiteral("mobile_money"), QStringLiteral("card") };
        for (const ModulePointer& module : registry.all())
            if (module->type() != ModuleType::core)
                request.modules << module->id();
        SetupService(database, registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(database)).setup(request);
        LanguageService(database).save(AppLanguage::en);
        m_host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        start();
        ASSERT_TRUE(I18n::isEnglish());
        m_host->resize(1366, 768);
        m_host->show();
        signIn();
        addShopData();
    }

    // A little of everything, so that lists show lines and not only their empty states: a
    // customer, a product in stock, a laundry deposit, a table with an order sent to the kitchen.
    void addShopData()
    {
        AppContext& context = app()->context();
        AppDatabase& database = context.database();
        const AppSession& session = context.requireSession();
        const QString shop = session.establishment.id;
        CustomersCompanion customer = CustomersCompanion::insert(newId(), shop, QStringLiteral("Paul Mbarga"));
        customer.phone = QStringLiteral("699001122");
        const QString customerId = database.customers().insertReturning(customer).id;

        ProductsCompanion juice = ProductsCompanion::insert(newId(), shop, QStringLiteral("Mango juice"));
        juice.salePrice = 1500;
        juice.purchasePrice = 900;
        juice.sku = QStringLiteral("MJ-1");
        juice.barcode = QStringLiteral("6151100000019");
        const QString juiceId = database.products().insertReturning(juice).id;
        InventoryService(database).receive(session, juiceId, 20000, 900, QStringLiteral("Opening stock"));

        ProductsCompanion shirt = ProductsCompanion::insert(newId(), shop, QStringLiteral("Shirt wash"));
        shirt.salePrice = 1000;
        shirt.productType = QStringLiteral("service");
        shirt.isStockable = false;
        const QString shirtId = database.products().insertReturning(shirt).id;
        context.service<LaundryService>().createOrder(
            session, { .customerId = customerId, .promisedDay = QDate::currentDate().addDays(2).toString(Qt::ISODate),
                       .items = { { .productId = shirtId, .quantity = 2 } } });

        RestaurantTablesCompanion table = RestaurantTablesCompanion::insert(newId(), shop, QStringLiteral("T1"));
        table.zone = QStringLiteral("Terrace");
        const QString tableId = database.restaurantTables().insertReturning(table).id;
        RestaurantService& restaurant = context.service<RestaurantService>();
        const RestaurantOrder order = restaurant.openOrder(session, 2, tableId);
        m_orderPath = QStringLiteral("/restaurant/order/") + order.id;
        restaurant.addItem(session, order.id, juiceId);
        restaurant.sendToKitchen(session, order.id);
        restaurant.addItem(session, order.id, juiceId);

        WorkshopService& workshop = context.service<WorkshopService>();
        const WorkOrder repair = workshop.createOrder(session, { .customerId = customerId, .description = QStringLiteral("Brakes") });
        workshop.addItem(session, repair.id, shirtId, 1000, std::nullopt);
        m_pagesWithIds[QStringLiteral("workshop")] = QStringLiteral("/workshop/order/") + repair.id;
        m_pagesWithIds[QStringLiteral("restaurant")] = m_orderPath;

        CashService(database).open(session, 5000);
        settle();
    }

    // The till with one product in its cart, as a scan leaves it.
    void fillTheCart()
    {
        auto* search = page()->findChild<QLineEdit*>(QStringLiteral("posSearch"));
        ASSERT_NE(search, nullptr);
        // As a cashier scans: into the field that has the focus. The offscreen platform gives no
        // window its activation back after a dialog closed, so it is done here.
        m_host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_host.get()));
        search->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(search->hasFocus());
        QTest::keyClicks(search, QStringLiteral("6151100000019"));
        QTest::keyClick(search, Qt::Key_Return);
        settle();
    }

    void TearDown() override
    {
        clearNotices();
        StartupTest::TearDown();
        DesktopLauncher::recordInstead({});
        I18n::setCurrent(AppLanguage::fr);
    }

    OstrelApp* app() const { return qobject_cast<OstrelApp*>(m_host->root()); }
    QWidget* page() const { return app()->content()->currentPage(); }
    QString location() const { return app()->router().location(); }

    void signIn()
    {
        auto* login = qobject_cast<LoginPage*>(page());
        ASSERT_NE(login, nullptr) << location().toStdString();
        login->identifierField()->clear();
        QTest::keyClicks(login->identifierField(), QStringLiteral("admin"));
        QTest::keyClicks(login->passwordField()->lineEdit(), QStringLiteral("secret123"));
        QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(app()->context().sessionNotifier().session().has_value(), 20000);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Lets the screen load what it shows.
    static void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Reads `window` and keeps each French word found outside the allowed texts.
    void read(QWidget* window, const QString& place)
    {
        // Qt's own file dialog shows Qt's texts and the file system's names.
        if (window->inherits("QFileDialog"))
            return;
        for (const ShownText& shown : shownTexts(window)) {
            const QStringList words = frenchWords(withoutAllowed(shown.text));
            if (!words.isEmpty())
                m_french[shown.text] = place + QStringLiteral(" · ") + shown.where + QStringLiteral(" · [")
                                       + words.join(QLatin1Char(' ')) + QLatin1Char(']');
        }
    }

    // Reads and closes whatever opened above the main window: modal dialogs, menus, windows.
    void readAndCloseOpened(const QString& place, QSet<QWidget*>& seen)
    {
        if (QWidget* popup = QApplication::activePopupWidget(); popup && !seen.contains(popup)) {
            seen.insert(popup);
            read(popup, place + QStringLiteral(" › menu"));
            QTimer::singleShot(0, popup, &QWidget::close);
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || seen.contains(modal))
            return;
        seen.insert(modal);
        if (qEnvironmentVariableIsSet("WALK_TRACE"))
            qInfo("dialog: %s", qPrintable(place + QStringLiteral(" › ") + modal->windowTitle()));
        read(modal, place + QStringLiteral(" › ") + modal->windowTitle());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            QTimer::singleShot(0, dialog, &QDialog::reject);
        else
            QTimer::singleShot(0, modal, &QWidget::close);
    }

    // Presses `button` and reads the dialog, menu or window it opens, then closes it.
    void press(QAbstractButton* button, const QString& place)
    {
        act([button] { button->click(); }, place + QStringLiteral(" › «") + button->text() + QStringLiteral("»"));
    }

    // Does what `action` does to the screen and reads what it opens (dialogs, menus, windows)
    // and the notice it leaves, closing each.
    void act(const std::function<void()>& action, const QString& pressed)
    {
        if (qEnvironmentVariableIsSet("WALK_TRACE"))
            qInfo("press: %s", qPrintable(pressed));
        QList<QPointer<QWidget>> before;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                before << window;
        QSet<QWidget*> seen;
        QTimer watcher;
        watcher.setInterval(20);
        QObject::connect(&watcher, &QTimer::timeout, [&] { readAndCloseOpened(pressed, seen); });
        watcher.start();
        action();
        settle();
        for (int i = 0; i < 10 && (QApplication::activeModalWidget() || QApplication::activePopupWidget()); ++i)
            QTest::qWait(30);
        watcher.stop();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || before.contains(window) || seen.contains(window))
                continue;
            read(window, pressed + QStringLiteral(" › ") + window->windowTitle());
            window->close();
        }
        read(m_host.get(), pressed);
        clearNotices();
    }

    // Opens the first line of every list of the screen, as a click on it does.
    void openFirstLines(const QString& place)
    {
        // A click may rebuild the screen: each list is held by a guard that knows when it went.
        QList<QPointer<QAbstractItemView>> views;
        for (QAbstractItemView* view : page()->findChildren<QAbstractItemView*>())
            views << view;
        for (const QPointer<QAbstractItemView>& guard : views) {
            if (!guard || !guard->isVisible() || !guard->model() || guard->model()->rowCount() == 0)
                continue;
            const QAbstractItemView* view = guard;
            const QModelIndex first = view->model()->index(0, 0);
            act([guard, first] {
                    if (!guard)
                        return;
                    const QPoint centre = guard->visualRect(first).center();
                    QTest::mouseClick(guard->viewport(), Qt::LeftButton, {}, centre);
                    if (guard)
                        QTest::mouseDClick(guard->viewport(), Qt::LeftButton, {}, centre);
                },
                place + QStringLiteral(" › first line"));
            if (!page())
                return;
        }
    }

    static QString keyOf(const QAbstractButton* button)
    {
        return QString::fromLatin1(button->metaObject()->className()) + u'|' + button->objectName() + u'|' + button->text()
               + u'|' + button->toolTip();
    }

    // Every button of the screen at `path` a user can press, as it stands.
    QList<QPointer<QAbstractButton>> buttonsOf(QWidget* screen) const
    {
        QList<QPointer<QAbstractButton>> buttons;
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            if (!button->isVisibleTo(screen) || !button->isEnabled())
                continue;
            // The language choice would rebuild the whole program in French.
            if (button->text() == QStringLiteral("Français") || button->text() == QStringLiteral("English"))
                continue;
            // Switches turn modules and options off for the rest of the walk.
            if (button->isCheckable() && !button->autoExclusive() && !button->group())
                continue;
            buttons << button;
        }
        return buttons;
    }

    // Goes to `path`. Leaving the till with its cart asks first: the question is read, then the
    // till left without keeping the cart.
    void goTo(const QString& path)
    {
        const QString from = location();
        QTimer answer;
        answer.setInterval(20);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal->objectName() != u"leaveCartDialog")
                return;
            read(modal, from + QStringLiteral(" › ") + modal->windowTitle());
            if (auto* leave = modal->findChild<QPushButton*>(QStringLiteral("leaveButton")))
                leave->click();
        });
        answer.start();
        app()->router().go(path);
        answer.stop();
    }

    // After an action that led elsewhere, reads where it led and goes back.
    void backTo(const QString& path)
    {
        if (location() == path)
            return;
        read(m_host.get(), path + QStringLiteral(" › ") + location());
        goTo(path);
        settle();
    }

    void walk(const QString& path)
    {
        goTo(path);
        settle();
        if (path == QStringLiteral("/sales"))
            fillTheCart();
        const QString place = path;
        read(m_host.get(), place);
        // A press may rebuild part of the screen: the buttons are looked up anew after each one,
        // and each kind of button (its name, text and tip) is pressed once.
        QSet<QString> pressed;
        for (int presses = 0; presses < 80; ++presses) {
            // What the till offers depends on its cart: every press finds one line in it at least.
            if (path == QStringLiteral("/sales"))
                fillTheCart();
            QAbstractButton* next = nullptr;
            for (const QPointer<QAbstractButton>& button : buttonsOf(page())) {
                if (button && !pressed.contains(keyOf(button))) {
                    next = button;
                    break;
                }
            }
            if (!next)
                break;
            pressed.insert(keyOf(next));
            press(next, place);
            backTo(path);
        }
        openFirstLines(place);
        backTo(path);
    }

    void expectNoFrench()
    {
        QStringList lines;
        for (const auto& [text, where] : m_french)
            lines << QStringLiteral("“%1”  (%2)").arg(text, where);
        EXPECT_TRUE(lines.isEmpty()) << lines.size() << " French texts in English:\n"
                                     << lines.join(QLatin1Char('\n')).toStdString();
    }

    // The screen's button that reads `text`.
    QAbstractButton* buttonReading(const QString& text) const
    {
        for (QAbstractButton* button : page()->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->text() == text)
                return button;
        return nullptr;
    }

    std::map<QString, QString> m_french;
    QString m_orderPath;
    QHash<QString, QString> m_pagesWithIds;  // module id → the path of one of its records
};

class EnglishWalkTest : public EnglishProgramTest, public ::testing::WithParamInterface<QString>
{
};

QStringList moduleIds()
{
    QStringList ids;
    const ModuleRegistry registry = buildModuleRegistry();
    for (const ModulePointer& module : registry.all())
        if (!module->navigation().empty())
            ids << module->id();
    return ids;
}

} // namespace

TEST_P(EnglishWalkTest, EveryScreenAndDialogOfTheModuleReadsEnglish)
{
    const BusinessModule* module = app()->context().moduleRegistry().byId(GetParam());
    ASSERT_NE(module, nullptr);
    int walked = 0;
    for (const NavigationItem& item : module->effectiveNavigation()) {
        if (item.path.contains(QLatin1Char(':')))
            continue;
        walk(item.path);
        ++walked;
    }
    // The screens of one record, reached from a list.
    if (m_pagesWithIds.contains(GetParam()))
        walk(m_pagesWithIds.value(GetParam()));
    EXPECT_GT(walked, 0);
    expectNoFrench();
}

// Pictures for review of the busiest screens in English, in the build's artefacts folder.
TEST_F(EnglishProgramTest, TheTillThePurchaseTheLaundryAndTheRestaurantInEnglish)
{
    for (const auto& [path, name] : { std::pair { QStringLiteral("/sales"), QStringLiteral("till-en.png") },
                                      std::pair { QStringLiteral("/purchases"), QStringLiteral("purchases-en.png") },
                                      std::pair { QStringLiteral("/laundry"), QStringLiteral("laundry-en.png") },
                                      std::pair { QStringLiteral("/restaurant"), QStringLiteral("restaurant-en.png") } }) {
        app()->router().go(path);
        settle();
        ASSERT_EQ(location(), path);
        saveScreenshot(m_host.get(), name);
        read(m_host.get(), path);
    }
    app()->router().go(m_orderPath);
    settle();
    saveScreenshot(m_host.get(), QStringLiteral("restaurant-order-en.png"));
    read(m_host.get(), m_orderPath);

    app()->router().go(QStringLiteral("/purchases"));
    settle();
    QAbstractButton* newPurchase = buttonReading(QStringLiteral("New purchase"));
    ASSERT_NE(newPurchase, nullptr);
    newPurchase->click();
    settle();
    saveScreenshot(m_host.get(), QStringLiteral("new-purchase-en.png"));
    read(m_host.get(), location());
    expectNoFrench();
}

INSTANTIATE_TEST_SUITE_P(Modules, EnglishWalkTest, ::testing::ValuesIn(moduleIds()),
                         [](const ::testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });
