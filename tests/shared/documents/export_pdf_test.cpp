// The business screens' PDF export over a real installation: the signed-in organisation's assets
// reach the build, the file lands under Documents/OStrel/<folder> and is opened, and the screen
// hears where it went; a failure is shown once and writes nothing; a screen closed meanwhile gets
// no notice. Revealing a file falls back to its folder when no file manager answers on the bus.

#include "shared/documents/business_document_pdf.h"
#include "shared/documents/export_pdf.h"

#include "core/database/app_settings.h"
#include "core/platform/desktop_launcher.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include "support/fixtures/accounts_ui_test.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QUrl>

#include <vector>

namespace {

class ExportPdfTest : public AccountsUiTest
{
protected:
    std::vector<QUrl> opened;

    void SetUp() override
    {
        AccountsUiTest::SetUp();
        // Documents/ under the test's folder, never the real user's.
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            opened.push_back(target);
            return true;
        });
        signInAdmin();
        m_screen = new QWidget(m_window.get());
        m_window->layout()->addWidget(m_screen);
        m_screen->show();
    }

    void TearDown() override
    {
        DesktopLauncher::recordInstead({});
        qputenv("HOME", m_savedHome);
        AccountsUiTest::TearDown();
    }

    QString documents() const { return m_folder.filePath(QStringLiteral("home/Documents/OStrel")); }

    static QByteArray logoPng()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    PdfBuild deliveryNote()
    {
        return [this](const PdfFonts& assets) {
            BusinessDocument document;
            document.title = QStringLiteral("BON DE LIVRAISON");
            document.number = QStringLiteral("BL 2026/04:12");
            return businessDocumentPdf(document, assets, session().establishment, session().organization);
        };
    }

    QPointer<QWidget> m_screen;
    QByteArray m_savedHome;
};

TEST_F(ExportPdfTest, SavesOpensAndSaysWhereTheFileWent)
{
    AppSettings(db()).write(QStringLiteral("organization_logo"), QString::fromLatin1(logoPng().toBase64()));
    std::optional<PdfFonts> seen;
    const PdfBuild build = deliveryNote();
    const auto written = exportPdf(m_screen, context(), [&](const PdfFonts& assets) {
        seen = assets;
        return build(assets);
    }, QStringLiteral("BL 2026/04:12"), QStringLiteral("Livraisons"));

    ASSERT_TRUE(written.has_value());
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->organizationName, session().organization.name);
    EXPECT_EQ(seen->logo, logoPng());
    EXPECT_EQ(*written, documents() + QStringLiteral("/Livraisons/BL 2026_04_12.pdf"));
    QFile file(*written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(*written));
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_EQ(Notices::current()->message(), QStringLiteral("Enregistré : ") + QDir::toNativeSeparators(*written));
}

TEST_F(ExportPdfTest, AFileThatCannotBeWrittenIsShownOnceAndNothingOpens)
{
    // A file where the OStrel folder should be: the folder cannot be made.
    QDir().mkpath(m_folder.filePath(QStringLiteral("home/Documents")));
    QFile blocker(documents());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_FALSE(exportPdf(m_screen, context(), deliveryNote(), QStringLiteral("BL 1"), QStringLiteral("Livraisons")).has_value());
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(Notices::current(), nullptr);
    EXPECT_TRUE(Notices::current()->message().startsWith(QStringLiteral("Erreur inattendue : "))) << Notices::current()->message().toStdString();
}

TEST_F(ExportPdfTest, AScreenClosedDuringTheBuildStillGetsItsFileButNoNotice)
{
    const PdfBuild build = deliveryNote();
    const auto written = exportPdf(m_screen, context(), [&](const PdfFonts& assets) {
        delete m_screen.data();
        return build(assets);
    }, QStringLiteral("BL 2"), QStringLiteral("Livraisons"));

    ASSERT_TRUE(written.has_value());
    EXPECT_TRUE(QFile::exists(*written));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(Notices::current(), nullptr);
}

TEST_F(ExportPdfTest, RevealingWithoutAFileManagerOnTheBusOpensTheFolder)
{
    // No session bus at this address: the call cannot reach a file manager.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(QStringLiteral("unix:path=") + m_folder.filePath(QStringLiteral("no-bus"))));
    const QString file = m_folder.filePath(QStringLiteral("Rapport (été) & co.pdf"));
    EXPECT_TRUE(DesktopLauncher::showInFileManager(file));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(m_folder.path()));
}

} // namespace
