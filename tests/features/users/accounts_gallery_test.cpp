// Pictures of the three accounts screens as a user meets them, saved under the build tree's
// artefacts/accounts folder for review; each is checked for having been drawn.

#include "support/fixtures/accounts_ui_test.h"

#include "features/audit/presentation/audit_page.h"
#include "core/security/session_notifier.h"
#include "features/auth/data/auth_service.h"
#include "features/auth/presentation/login_page.h"
#include "features/users/presentation/new_user_dialog.h"
#include "features/users/presentation/users_page.h"

#include "core/database/generated/security_tables.h"
#include "core/i18n/app_language.h"
#include "core/security/audit_logger.h"
#include "shared/widgets/password_field.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

class AccountsGalleryTest : public AccountsUiTest
{
protected:
    // A shop with a few people in it, some of whom have signed in.
    void populate()
    {
        // The sign-in comes first because setActive and one of the audit entries below act in the
        // administrator's session.
        signInAdmin();
        const User paul = addUser(QStringLiteral("Paul Mbarga"), QStringLiteral("paul"), QStringLiteral("manager"));
        addUser(QStringLiteral("Béatrice Ngo Mballa"), QStringLiteral("beatrice"));
        const User jean = addUser(QStringLiteral("Jean-Pierre Fotso"), QStringLiteral("jp.fotso"), QStringLiteral("stock_manager"));
        const User mireille = addUser(QStringLiteral("Mireille Ekane"), QStringLiteral("mireille"), QStringLiteral("accountant"));
        context().service<UserService>().setActive(session(), jean.id, false);
        // The stamps are written straight into the table so that the pictures do not change with
        // the clock. Jean-Pierre and Béatrice get none.
        for (const auto& [user, stamp] : { std::pair { m_adminId, QStringLiteral("2025-06-12T08:02:00.000 +01:00") },
                                           std::pair { paul.id, QStringLiteral("2025-06-11T17:45:00.000 +01:00") },
                                           std::pair { mireille.id, QStringLiteral("2025-06-09T09:30:00.000 +01:00") } })
            db().customStatement(QStringLiteral("UPDATE users SET last_login_at = ? WHERE id = ?"), { stamp, user });
        // A failed sign-in on Paul's account; any type of exception will do.
        EXPECT_ANY_THROW(context().service<AuthService>().login(QStringLiteral("paul"), QStringLiteral("oublie123")));
        // A copy of the administrator's session with only the user exchanged: the entries logged
        // with it are Paul's, in the same shop. They name actions and kinds of record only, so no
        // sale or cash session has to exist.
        AppSession paulsSession = session();
        paulsSession.user = paul;
        const AuditLogger logger(db());
        logger.log(paulsSession, QStringLiteral("cash_open"), QStringLiteral("cash_session"));
        logger.log(paulsSession, QStringLiteral("sale_validated"), QStringLiteral("sale"));
        logger.log(paulsSession, QStringLiteral("stock_loss"), QStringLiteral("stock_movement"));
        logger.log(session(), QStringLiteral("module_enable"), QStringLiteral("module"));
        logger.log(paulsSession, QStringLiteral("cash_close"), QStringLiteral("cash_session"));
    }
};

TEST_F(AccountsGalleryTest, LoginScreen)
{
    auto* page = showPage(new LoginPage(context()));
    saveScreenshot(m_window.get(), QStringLiteral("login.png"));

    page->identifierField()->setText(QStringLiteral("admin"));
    page->passwordField()->setText(QStringLiteral("mauvais123"));
    // The spy must exist before submit, or an early signal would be missed.
    QSignalSpy finished(page, &LoginPage::submissionFinished);
    page->submit();
    // Taken right after submit, without waiting, to catch the page while the sign-in is under way.
    saveScreenshot(m_window.get(), QStringLiteral("login_busy.png"));
    // Taking the picture runs the event loop, in which the sign-in may already have ended.
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    saveScreenshot(m_window.get(), QStringLiteral("login_error.png"));

    // The page is not reset, so the narrow picture is taken in the state that the sign-in left
    // behind.
    m_window->resize(760, 720);
    saveScreenshot(m_window.get(), QStringLiteral("login_narrow.png"));
}

TEST_F(AccountsGalleryTest, UsersScreenAndItsForm)
{
    populate();
    auto* page = showPage(new UsersPage(context()));
    saveScreenshot(m_window.get(), QStringLiteral("users.png"));

    // The answer is registered before startCreation opens the form, because the handler has to be
    // waiting when the dialog appears. It ends with reject, so the form closes without being
    // accepted.
    answerNextDialog([](QWidget* dialog) {
        auto* form = qobject_cast<NewUserDialog*>(dialog);
        ASSERT_NE(form, nullptr);
        form->fullNameField()->setText(QStringLiteral("Aline Tchoumi"));
        form->usernameField()->setText(QStringLiteral("aline"));
        form->passwordField()->setText(QStringLiteral("caisse2024"));
        saveScreenshot(form, QStringLiteral("new_user_dialog.png"));
        form->reject();
    });
    page->startCreation();
}

// The form with its "Profil" list open, in both languages. The open list is a window of its
// own, so the picture lays it over the form where it stands on screen.
TEST_F(AccountsGalleryTest, NewUserFormWithItsProfileListOpen)
{
    populate();
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is set before the page is built, so that its texts are created in it.
        I18n::setCurrent(language);
        auto* page = showPage(new UsersPage(context()));
        answerNextDialog([language](QWidget* dialog) {
            auto* form = qobject_cast<NewUserDialog*>(dialog);
            ASSERT_NE(form, nullptr);
            form->fullNameField()->setText(QStringLiteral("Aline Tchoumi"));
            form->roleField()->showPopup();
            QWidget* list = form->roleField()->view()->window();
            // The list may not be on screen yet when showPopup returns, and its position is only
            // read once it is.
            ASSERT_TRUE(waitUntil([list] { return list->isVisible(); }));
            // The list's corner goes from its own coordinates through the screen's to the form's,
            // so both areas share one origin, the form's top left corner.
            const QRect listArea(form->mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->size());
            const QRect area = form->rect().united(listArea);
            QPixmap picture(area.size());
            picture.fill(Qt::white);
            // Shifting both pictures by the corner of area keeps them inside when the list sticks
            // out to the left or above. With a list starting at x = -5, area starts at -5 too, so
            // the form is drawn at x = 5 and the list at 0.
            QPainter painter(&picture);
            painter.drawPixmap(-area.topLeft(), form->grab());
            painter.drawPixmap(listArea.topLeft() - area.topLeft(), list->grab());
            // The painter must let go of the pixmap before the label takes it.
            painter.end();
            QLabel shown;
            shown.setPixmap(picture);
            shown.resize(picture.size());
            saveScreenshot(&shown, QStringLiteral("new_user_dialog_profiles-%1.png")
                                       .arg(language == AppLanguage::en ? QStringLiteral("en") : QStringLiteral("fr")));
            form->roleField()->hidePopup();
            form->reject();
        });
        page->startCreation();
    }
    // The current language outlives the test; without this line, tests that follow in the same
    // process would start in English.
    I18n::setCurrent(AppLanguage::fr);
}

TEST_F(AccountsGalleryTest, AuditJournal)
{
    populate();
    showPage(new AuditPage(context()));
    saveScreenshot(m_window.get(), QStringLiteral("audit.png"));
}

} // namespace
