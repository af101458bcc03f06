// The export of the work-order document over a real installation: the quote written under
// Documents/OStrel/Atelier as its number, the notice with "Afficher", a second export replacing
// the file, and an order of another shop giving no file.

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/export/work_order_pdf.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/platform/desktop_launcher.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include "support/fixtures/accounts_ui_test.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <vector>

namespace {

// Exports work-order PDFs through the real service and database, then checks the file on disk, the
// notice shown and what would have been opened on the desktop. HOME is pointed into the test's
// temporary folder, so the Documents path used by the export ends up there. Requests to open
// something are caught by a recorder and gathered in m_opened. Both redirections are process-wide:
// SetUp installs them before any export runs, and TearDown undoes them.
class WorkOrderExportTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        // Kept so that TearDown can put it back; the environment is shared by every test in the
        // process.
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
        // The recorder answers true, as if the target had been opened. It captures this fixture,
        // so it must not outlive it.
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            m_opened.push_back(target);
            return true;
        });
        signInAdmin();
        // Only the rights to view and create remain, which shows that issuing a quote and
        // exporting either document need nothing more.
        narrowSessionTo({ QStringLiteral("workshop.view"), QStringLiteral("workshop.create") });
        m_screen = new QWidget(m_window.get());
        // The window is the screen's parent and destroys it. The QPointer then becomes null
        // instead of dangling.
        m_window->layout()->addWidget(m_screen);
        m_screen->show();
    }

    void TearDown() override
    {
        // Removed first, while the fixture its lambda points to still exists.
        DesktopLauncher::recordInstead({});
        qputenv("HOME", m_savedHome);
        AccountsUiTest::TearDown();
    }

    // A quoted order of one labour line.
    WorkOrder quotedOrder()
    {
        // The customer and the product are inserted straight into the tables for the signed-in
        // shop, and only the order itself goes through the service.
        const QString shop = session().establishment.id;
        const QString customer = db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"))).id;
        ProductsCompanion labour = ProductsCompanion::insert(newId(), shop, QStringLiteral("Main-d'œuvre"));
        labour.salePrice = 10000;
        const QString product = db().products().insertReturning(labour).id;
        WorkshopService& service = context().service<WorkshopService>();
        const WorkOrder order = service.createOrder(session(), { .customerId = customer, .description = QStringLiteral("Vidange") });
        service.addItem(session(), order.id, product, 1000, std::nullopt);
        // The returned order already carries its quote number, which the tests dereference to
        // build the expected file name.
        return service.issueQuote(session(), order.id);
    }

    // Only builds the expected path and creates nothing, so a test can also use it to check that
    // the folder is absent.
    QString atelier() const { return m_folder.filePath(QStringLiteral("home/Documents/OStrel/Atelier")); }

    std::vector<QUrl> m_opened;
    QPointer<QWidget> m_screen;
    QByteArray m_savedHome;
};

TEST_F(WorkOrderExportTest, TheQuoteLandsInAtelierAndASecondExportReplacesIt)
{
    const WorkOrder quoted = quotedOrder();
    const std::optional<QString> written = exportWorkOrderPdf(m_screen, context(), quoted.id, true);
    ASSERT_TRUE(written);
    // The quote's file is named after the quote number, not after the order's reference.
    EXPECT_EQ(*written, atelier() + QLatin1Char('/') + *quoted.quoteNumber + QStringLiteral(".pdf"));
    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every PDF begins with these bytes, so this tells a real document from an empty or foreign
    // file.
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
    file.close();
    // Written, not opened; the notice says where and offers to show it.
    EXPECT_TRUE(m_opened.empty());
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), QStringLiteral("Enregistré : ") + QDir::toNativeSeparators(*written));
    ASSERT_NE(Notices::current()->actionButton(), nullptr);
    EXPECT_EQ(Notices::current()->actionButton()->text(), QStringLiteral("Afficher"));
    // No file manager answers on this bus: showing the file opens its folder.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("no-bus"))));
    // The session bus address now names a socket that does not exist, so the request to a file
    // manager fails and the fallback runs: the containing folder is opened, not the PDF itself.
    Notices::current()->actionButton()->click();
    ASSERT_EQ(m_opened.size(), 1U);
    EXPECT_EQ(m_opened.front(), QUrl::fromLocalFile(atelier()));

    // A second export replaces the file.
    QFile::resize(*written, 3);
    // Cut down to three bytes, the old file cannot be mistaken for a new one. If the second export
    // left it alone, the size check below would fail.
    ASSERT_EQ(QFileInfo(*written).size(), 3);
    // The same path comes back: an existing file does not lead to a numbered variant.
    EXPECT_EQ(exportWorkOrderPdf(m_screen, context(), quoted.id, true), written);
    EXPECT_GT(QFileInfo(*written).size(), 1000);
    // The folder listing proves that no second copy or temporary file stays behind.
    EXPECT_EQ(QDir(atelier()).entryList(QDir::Files), QStringList { *quoted.quoteNumber + QStringLiteral(".pdf") });

    // The repair order takes the order's reference.
    EXPECT_EQ(exportWorkOrderPdf(m_screen, context(), quoted.id, false),
              atelier() + QLatin1Char('/') + quoted.reference + QStringLiteral(".pdf"));
}

TEST_F(WorkOrderExportTest, AnUnknownOrderWritesNothing)
{
    // The failure reaches the caller as an empty result, not as an exception.
    EXPECT_EQ(exportWorkOrderPdf(m_screen, context(), QStringLiteral("nothing"), false), std::nullopt);
    // Even the folder is missing, so a failed export leaves no trace on disk.
    EXPECT_FALSE(QDir(atelier()).exists());
    ASSERT_NE(Notices::current(), nullptr);
    // Only the prefix is compared, as the rest carries the details of the error.
    EXPECT_TRUE(Notices::current()->message().startsWith(QStringLiteral("Erreur inattendue : ")));
}

} // namespace
