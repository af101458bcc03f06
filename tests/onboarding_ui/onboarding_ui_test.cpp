/*
 * Builds the application's provider container around a fresh seeded database and lets a test reach
 * the signed-in state step by step. SetUp hands the base fixture's database to the container, so
 * the later helpers go through the context instead of m_database. installShop writes an
 * installation, installAndSignIn opens a session on it, and withdrawPermission then edits that
 * session, so it needs a sign-in first. The free functions work on widgets a test has already
 * shown, usually through host.
 */
#include "onboarding_ui/onboarding_ui_test.h"

#include "widgets/widget_test.h"

#include "app/app_composition.h"
#include "core/security/session_notifier.h"
#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/domain/setup_request.h"

#include "core/database/reference_data_seeder.h"
#include "core/security/password_hasher.h"
#include "core/synchronization/sync_queue_writer.h"
#include "modules/modules.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

void OnboardingUiTest::SetUp()
{
    DatabaseTest::SetUp();
    useApplicationTheme();
    m_context = composeApplication(std::move(m_database), directories(), QString::fromLatin1(key),
                                             buildModuleRegistry(), false);
    // Runs after the composition because both the database and the module registry are taken from
    // the context.
    ReferenceDataSeeder(m_context->database(), m_context->moduleRegistry()).run();
}

void OnboardingUiTest::TearDown()
{
    clearNotices();
    // The window goes before the context, so screens still in it are destroyed while the services
    // they may refer to exist.
    m_window.reset();
    m_context.reset();
}

QString OnboardingUiTest::installShop()
{
    SetupRequest request;
    request.name = QStringLiteral("Boutique Awa");
    request.city = QStringLiteral("Douala");
    request.phone = QStringLiteral("+237 699 00 00 00");
    request.country = QStringLiteral("Cameroun");
    // Fields not set here, such as adminUsername and primaryActivity, keep the defaults
    // SetupRequest gives them.
    request.modules = m_context->moduleRegistry().recommendedFor({ QStringLiteral("shop") });
    request.adminFullName = QStringLiteral("Awa Diallo");
    request.adminPassword = QStringLiteral("secret123");
    request.paymentMethods = { QStringLiteral("cash"), QStringLiteral("mobile_money") };
    request.receiptFooter = QStringLiteral("Merci pour votre confiance !");
    SetupService service(m_context->database(), m_context->moduleRegistry(), PasswordHasher(4), SystemClock {},
                         SyncQueueWriter(m_context->database()));
    return service.setup(request);
}

const AppSession& OnboardingUiTest::installAndSignIn()
{
    m_context->sessionNotifier().openFor(installShop());
    return *m_context->sessionNotifier().session();
}

void OnboardingUiTest::withdrawPermission(const QString& code)
{
    // Works on a copy and puts it back through setSession, so the holder itself makes the change;
    // the session must be open, since it is dereferenced unchecked.
    AppSession session = *m_context->sessionNotifier().session();
    session.permissions.remove(code);
    m_context->sessionNotifier().setSession(session);
}

int OnboardingUiTest::count(const QString& table, const QString& where, const SqlParams& params)
{
    // A table name cannot be bound as a parameter, so it is quoted into the text, while values
    // belong in `params`.
    QString sql = QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return database().connection().selectValue(sql, params).toInt();
}

QWidget* OnboardingUiTest::host(QWidget* content, int width, int height)
{
    // A second call destroys the earlier window together with its content, because addWidget gives
    // `content` to the window.
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("testWindow"));
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    m_window->resize(width, height);
    m_window->show();
    // EXPECT rather than ASSERT, which needs a function returning void.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    return m_window.get();
}

void saveScreenshot(QWidget* widget, const QString& name)
{
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(OSTREL_TEST_ARTEFACTS_DIR "/onboarding");
    QDir().mkpath(folder);
    const QImage image = widget->grab().toImage();
    ASSERT_FALSE(image.isNull()) << name.toStdString();
    EXPECT_TRUE(image.save(QDir(folder).filePath(name))) << name.toStdString();
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    // Samples every seventh pixel each way and stops at the first difference: a 70 × 70 image
    // costs at most 100 reads.
    for (int y = 0; y < image.height() && !varied; y += 7)
        for (int x = 0; x < image.width() && !varied; x += 7)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << name.toStdString() << " is blank";
}

void clickButton(QWidget* parent, const QString& objectName)
{
    auto* button = parent->findChild<QPushButton*>(objectName);
    // ASSERT leaves this function alone; the calling test runs on with the failure recorded.
    ASSERT_NE(button, nullptr) << objectName.toStdString();
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << objectName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}
