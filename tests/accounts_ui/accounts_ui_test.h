#pragma once

// A fixture for the accounts screens: a real encrypted database set up as the first-run wizard
// leaves it (one organisation, its shop "EST01" with the seven system roles, the administrator
// "admin" with the password "secret123"), the provider container over it, and a shown window
// to put the screens in. Passwords of the set-up and of the helpers are hashed at cost 4, so
// signing in stays quick; accounts created through the screens use the container's service.

#include "support/database_test.h"

#include "widget_test.h"

#include "core/database/generated/security_tables.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "features/users/data/user_service.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

class AccountsUiTest : public DatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    AppContext& context() { return *m_context; }
    AppDatabase& db() { return m_context->database(); }

    // Opens the administrator's session (no password, no audit row).
    void signInAdmin();
    const AppSession& session() { return m_context->requireSession(); }
    // The signed-in session with only `permissions` granted.
    void narrowSessionTo(const QSet<QString>& permissions);

    // An account of the organisation in the shop under the role coded `roleCode`, hashed at
    // cost 4, created by the administrator (so audited).
    User addUser(const QString& fullName, const QString& username, const QString& roleCode = QStringLiteral("cashier"));
    Role roleCoded(const QString& code);

    // Puts `page` alone in the shown window and waits until it is drawn.
    template <typename Page>
    Page* showPage(Page* page)
    {
        placeInWindow(page);
        return page;
    }

    int count(const QString& table, const QString& where = {}, const SqlParams& params = {});
    // Processes events until `condition` holds (at most a few seconds); the result says whether it did.
    static bool waitUntil(const std::function<bool()>& condition);

    static constexpr const char* adminPassword = "secret123";

    QString m_adminId;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;

private:
    void placeInWindow(QWidget* page);
};

// Saves the widget's picture to the build tree's artefacts/accounts folder and checks that it
// was drawn (holds more than one colour).
void saveScreen(QWidget* widget, const QString& name);
