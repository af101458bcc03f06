#pragma once

// A fixture for the set-up and shops screens: a fresh encrypted database with the reference
// rows seeded, as start-up leaves it before the first run, inside the application's provider
// container, the light theme applied and a shown window to put screens in.

#include "support/database_test.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"

#include <QString>
#include <QWidget>

#include <memory>

class OnboardingUiTest : public DatabaseTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    AppContext& context() { return *m_context; }
    AppDatabase& database() { return m_context->database(); }

    // Sets the computer up as the wizard would with its defaults (a shop "Boutique Awa", the
    // administrator "admin"), hashing at the lowest cost, and returns the administrator's id.
    QString installShop();
    // installShop(), then the administrator signed in through the session holder.
    const AppSession& installAndSignIn();

    // The session holder's session with `code` taken away from its rights.
    void withdrawPermission(const QString& code);

    int count(const QString& table, const QString& where = {}, const SqlParams& params = {});

    // A window of `width` × `height` holding `content` alone, shown.
    QWidget* host(QWidget* content, int width, int height);

    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QWidget> m_window;
};

// Saves `widget`'s picture as `name` under the artefacts' onboarding folder and checks that it
// was drawn (holds more than one colour).
void saveScreenshot(QWidget* widget, const QString& name);

// Clicks the push button named `objectName` inside `parent`; fails the test when there is none.
void clickButton(QWidget* parent, const QString& objectName);
