/*
 * Prepares a complete application for the accounts screens: a seeded database with one shop set
 * up, the container that owns it, and an exposed window to place pages in. SetUp() leaves nobody
 * signed in; a test calls signInAdmin() and may then narrow the session's permissions. The helpers
 * read and write through the container's database, and TearDown() takes everything apart in the
 * reverse order.
 */
#include "accounts_ui_test.h"

#include "core/database/generated/security_tables.h"
#include "core/database/reference_data_seeder.h"
#include "features/auth/application/session_notifier.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"
#include "modules/modules.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QVBoxLayout>

void AccountsUiTest::SetUp()
{
    DatabaseTest::SetUp();
    useApplicationTheme();

    const ModuleRegistry registry = buildModuleRegistry();
    ReferenceDataSeeder(*m_database, registry).run();
    SetupRequest request;
    request.name = QStringLiteral("Boutique Awa");
    request.country = QStringLiteral("Cameroun");
    request.adminFullName = QStringLiteral("Awa Diallo");
    request.adminUsername = QStringLiteral("admin");
    request.adminPassword = QString::fromLatin1(adminPassword);
    request.paymentMethods = { QStringLiteral("cash") };
    // Setup runs while the fixture still holds the database; the administrator's id is kept for
    // signInAdmin().
    m_adminId = SetupService(*m_database, registry, PasswordHasher(4), SystemClock {}, SyncQueueWriter(*m_database))
                    .setup(request);

    // The database moves into the container here, so m_database must not be used afterwards; the
    // helpers go through db().
    m_context = std::make_unique<AppContext>(std::move(m_database), directories(), QString::fromLatin1(key),
                                             buildModuleRegistry(), true);

    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 800);
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
}

void AccountsUiTest::TearDown()
{
    clearNotices();
    // The screens hold the container: they go first.
    m_window.reset();
    // No event loop runs at this point, so objects waiting on deleteLater() are destroyed by hand
    // while the container they may use still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_context.reset();
}

void AccountsUiTest::signInAdmin()
{
    m_context->sessionNotifier().openFor(m_adminId);
}

void AccountsUiTest::narrowSessionTo(const QSet<QString>& permissions)
{
    // Works on a copy of the current session and replaces its whole permission set. The role's
    // rows in the database are not touched.
    AppSession narrowed = session();
    narrowed.permissions = permissions;
    m_context->sessionNotifier().setSession(narrowed);
}

Role AccountsUiTest::roleCoded(const QString& code)
{
    // The result is dereferenced unchecked, so a role with this code must exist.
    return *db().roles().selectOne(QStringLiteral("code = ?"), { code });
}

User AccountsUiTest::addUser(const QString& fullName, const QString& username, const QString& roleCode)
{
    // Goes through the service in the name of the current session, unlike a plain insert. The new
    // account gets the administrator's password, so a test can sign in with it.
    return UserService(db(), PasswordHasher(4))
        .create(session(), NewUser { .fullName = fullName,
                                     .password = QString::fromLatin1(adminPassword),
                                     .roleId = roleCoded(roleCode).id,
                                     .username = username });
}

int AccountsUiTest::count(const QString& table, const QString& where, const SqlParams& params)
{
    // `where` becomes part of the statement as it is; its values belong in `params`, one for each
    // placeholder.
    QString sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return db().connection().selectValue(sql, params).toInt();
}

bool AccountsUiTest::waitUntil(const std::function<bool()>& condition)
{
    // Events are processed while waiting. It returns as soon as the condition holds, and false
    // after 20 seconds.
    return QTest::qWaitFor(condition, 20000);
}

void AccountsUiTest::placeInWindow(QWidget* page)
{
    QLayout* layout = m_window->layout();
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted. The
    // page passed in must therefore not be the one already placed.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    layout->addWidget(page);
    page->show();
    QCoreApplication::processEvents();
}

void saveScreen(QWidget* widget, const QString& name)
{
    const QString folder = QStringLiteral(OSTREL_TEST_ARTEFACTS_DIR "/accounts");
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(QDir(folder).filePath(name))) << name.toStdString();
    // Every seventh pixel in both directions is compared with the top left one, and the search
    // stops at the first difference. A 1280 by 800 image takes at most 183 × 115 = 21,045
    // comparisons, and one plain colour throughout counts as blank.
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 7)
        for (int x = 0; x < image.width() && !varied; x += 7)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString() << " is blank";
}
