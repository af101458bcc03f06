// The attachments panel over a real database: adding files (refusals shown, the next file still
// added), rights, opening, removing, and what the panel shows when empty.

#include "support/widget_test.h"

#include "support/database_test.h"
#include "support/sessions.h"
#include "support/wait.h"

#include "core/attachments/attachment_service.h"
#include "core/database/generated/attachment_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "shared/widgets/attachment_opener.h"
#include "shared/widgets/attachment_thumbnail.h"
#include "shared/widgets/attachment_viewer.h"
#include "shared/widgets/attachments_panel.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace {

// Used both by makePanel and by store, so a file stored directly is found again by the panel.
const QString workOrder = QStringLiteral("work_order");
// The right seeded into the session and also the one the panel and the service calls ask for, so
// clearing the session's permissions is enough to withdraw it.
const QString workshopCreate = QStringLiteral("workshop.create");

// Encodes a plain picture in memory, which gives the tests real PNG content without a sample file
// on disk. The buffer writes straight into the byte array and must be open before the image is
// saved to it.
QByteArray pngBytes(const QSize& size, const QColor& color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Puts a panel, the attachment service and a database together under one shown window. Files
// arrive either through the panel's picker or straight through the service with store, and the
// tests compare what the panel shows with the rows of the table. Opening a file is replaced by a
// recorder that fills m_opened.
class AttachmentsPanelTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the session and the service below both need its database.
        DatabaseTest::SetUp();
        useApplicationTheme();
        m_session = seedSession(*m_database, QStringLiteral("Mécanicien"), { workshopCreate });
        m_service.emplace(*m_database, SystemClock {}, AuditLogger(*m_database));
        m_window = std::make_unique<QWidget>();
        m_window->resize(720, 480);
        m_window->show();
        // The tests click with the mouse and check isVisible, which is true for a child just when
        // its window is shown too.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void TearDown() override
    {
        // The order matters. Notices go first, while the window still exists, then the window with
        // its panels, then deletions still queued, and last the service those panels were given,
        // followed by the database it works on.
        clearNotices();
        m_window.reset();
        // Widgets released with deleteLater wait for an event loop, and none is running here.
        // Sending the events by hand destroys them while the service is still alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_service.reset();
        DatabaseTest::TearDown();
    }

    // The window owns the panel, so callers must not delete it. The session is handed over as a
    // callback that looks at m_signedIn and m_session when called; tests change these before
    // making the panel. A second call places another panel at the same spot over the first.
    AttachmentsPanel* makePanel(const QString& entityId = QStringLiteral("WO-1"))
    {
        auto* panel = new AttachmentsPanel({ .entityType = workOrder,
                                             .entityId = entityId,
                                             .permission = workshopCreate,
                                             .title = QStringLiteral("Photos du véhicule"),
                                             .addLabel = QStringLiteral("Ajouter des photos"),
                                             .emptyText = QStringLiteral("Aucune photo pour l'instant.") },
                                           *m_service, [this] { return m_signedIn ? &m_session : nullptr; },
                                           m_window.get());
        panel->setGeometry(10, 10, 600, 300);
        // Keeps a copy of each attachment, so a test can look at it after the thumbnail or viewer
        // it came from is gone.
        panel->setAttachmentOpener([this](const Attachment& attachment) { m_opened.push_back(attachment); });
        panel->show();
        return panel;
    }

    // Returns the full path, ready to be given to a picker. The file is closed by its destructor
    // at the end of the method, so an empty byte array leaves a real file of zero bytes.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QFile file(pathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    // Adds a row without going through the panel or its notices. It passes the session and the
    // right to the service, so the tests call it before taking the right away, and before
    // makePanel so that the new panel finds the file.
    Attachment store(const QString& name, const QByteArray& bytes, const QString& entityId = QStringLiteral("WO-1"))
    {
        return m_service->add(m_session, bytes, entityId, workOrder, name, workshopCreate);
    }

    // Thumbnails may come or go a little after the action that caused it, hence the polling for up
    // to five seconds. It returns false on a timeout, so assert it before taking the first
    // thumbnail of the list.
    static bool waitForThumbnails(const AttachmentsPanel* panel, int count)
    {
        return waitUntil([&] { return panel->thumbnails().size() == count; }, std::chrono::seconds(5));
    }

    // An empty optional means that no notice is on screen, which stays distinct from a notice with
    // an empty message.
    static std::optional<QString> noticeText()
    {
        const NoticeView* notice = Notices::current();
        return notice ? std::optional(notice->message()) : std::nullopt;
    }

    AppSession m_session;
    // When false, the panel's session callback returns null, as if nobody were signed in.
    bool m_signedIn = true;
    // Optional because it can be built just after the base SetUp has provided the database, and
    // must be destroyed before that database.
    std::optional<AttachmentService> m_service;
    std::unique_ptr<QWidget> m_window;
    std::vector<Attachment> m_opened;
};

TEST_F(AttachmentsPanelTest, EmptyRecordShowsTheCallersTextAsGiven)
{
    AttachmentsPanel* panel = makePanel();
    EXPECT_TRUE(panel->thumbnails().isEmpty());
    EXPECT_TRUE(panel->messageLabel()->isVisible());
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("Aucune photo pour l'instant."));
    EXPECT_TRUE(panel->addButton()->isVisible());
    EXPECT_EQ(panel->addButton()->text(), QStringLiteral("Ajouter des photos"));
}

TEST_F(AttachmentsPanelTest, EmptyFileIsRefusedAndTheNextFileIsStillAdded)
{
    AttachmentsPanel* panel = makePanel();
    const QString empty = writeFile(QStringLiteral("vide.png"), {});
    const QString photo = writeFile(QStringLiteral("avant.png"), pngBytes(QSize(40, 30), Qt::darkCyan));
    // Both files come from one pick with the refused one first, so a loop that stopped at the
    // first refusal would leave the panel empty.
    panel->setFilePicker([&](QWidget*) { return QStringList { empty, photo }; });

    QTest::mouseClick(panel->addButton(), Qt::LeftButton);

    EXPECT_EQ(noticeText(), QStringLiteral("Le fichier est vide."));
    // The notice can be read as soon as the click returns, while the thumbnail is waited for.
    ASSERT_TRUE(waitForThumbnails(panel, 1));
    EXPECT_EQ(panel->thumbnails().first()->attachment().fileName, QStringLiteral("avant.png"));
    EXPECT_FALSE(panel->messageLabel()->isVisible());
    // Read from the table itself: a single row shows that the refused file left nothing behind.
    const std::vector<Attachment> stored = m_database->attachments().select({}, {}, QStringLiteral("rowid"));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].entityId, QStringLiteral("WO-1"));
    EXPECT_EQ(stored[0].mimeType, QStringLiteral("image/png"));
}

TEST_F(AttachmentsPanelTest, OversizedAndUnreadableFilesShowTheirRefusals)
{
    AttachmentsPanel* panel = makePanel();
    QByteArray big("%PDF-1.7");
    // The PDF header stays in front so that size is the one thing wrong with the file. Its 8 bytes
    // come on top of maxSizeBytes, which puts the file 8 bytes over the limit.
    big.append(QByteArray(AttachmentService::maxSizeBytes, 'x'));
    const QString oversized = writeFile(QStringLiteral("gros.pdf"), big);
    const QString text = writeFile(QStringLiteral("notes.txt"), QByteArray("bonjour tout le monde"));
    // This path is never written to, so the read itself fails.
    const QString missing = pathOf(QStringLiteral("absent.pdf"));

    const std::vector<std::pair<QString, QString>> cases = {
        { oversized, QStringLiteral("Le fichier dépasse 5 Mo.") },
        { text, QStringLiteral("Formats acceptés : photo (JPEG, PNG) ou PDF.") },
        { missing, QStringLiteral("Le fichier ne peut pas être lu.") },
    };
    for (const auto& [path, refusal] : cases) {
        panel->setFilePicker([path = path](QWidget*) { return QStringList { path }; });
        panel->addFiles();
        // The three messages differ, so a notice left over from the preceding file cannot satisfy
        // this check.
        EXPECT_EQ(noticeText(), refusal) << path.toStdString();
    }
    EXPECT_TRUE(m_database->attachments().select({}, {}, QStringLiteral("rowid")).empty());
}

TEST_F(AttachmentsPanelTest, CancelledPickerChangesNothing)
{
    AttachmentsPanel* panel = makePanel();
    // An empty list stands for a file dialog that was cancelled. It must pass in silence, neither
    // as a refusal nor as an empty file.
    panel->setFilePicker([](QWidget*) { return QStringList {}; });
    panel->addFiles();
    EXPECT_EQ(noticeText(), std::nullopt);
    EXPECT_TRUE(m_database->attachments().select({}, {}, QStringLiteral("rowid")).empty());
}

TEST_F(AttachmentsPanelTest, UserWithoutTheRightSeesAndOpensButCannotAddOrRemove)
{
    store(QStringLiteral("ordonnance.pdf"), QByteArray("%PDF-1.4 ordonnance"));
    // The file was stored while the right was still there. The panel is built after the change, so
    // it sees the reduced session from the start.
    m_session.permissions.clear();
    AttachmentsPanel* panel = makePanel();

    ASSERT_EQ(panel->thumbnails().size(), 1);
    EXPECT_FALSE(panel->addButton()->isVisible());
    // Without the right the remove button does not exist at all, whereas the add button exists and
    // is hidden.
    EXPECT_EQ(panel->thumbnails().first()->removeButton(), nullptr);
    QTest::mouseClick(panel->thumbnails().first(), Qt::LeftButton);
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0].fileName, QStringLiteral("ordonnance.pdf"));

    // A null session has to hide the add button just as a missing right does, without the panel
    // failing on it.
    m_signedIn = false;
    AttachmentsPanel* signedOut = makePanel();
    EXPECT_FALSE(signedOut->addButton()->isVisible());
}

TEST_F(AttachmentsPanelTest, ThumbnailsInOrderWithTheirNamesAsTooltips)
{
    store(QStringLiteral("premier.png"), pngBytes(QSize(300, 120), Qt::red));
    store(QStringLiteral("second.pdf"), QByteArray("%PDF-1.4 second"));
    // Belongs to another record of the same type, so a list of two below shows that the panel
    // filters on the record's id as well.
    store(QStringLiteral("autre.pdf"), QByteArray("%PDF-1.4 autre"), QStringLiteral("WO-2"));
    AttachmentsPanel* panel = makePanel();

    const QList<AttachmentThumbnail*> thumbnails = panel->thumbnails();
    ASSERT_EQ(thumbnails.size(), 2);
    EXPECT_EQ(thumbnails[0]->toolTip(), QStringLiteral("premier.png"));
    EXPECT_TRUE(thumbnails[0]->isImage());
    EXPECT_EQ(thumbnails[1]->toolTip(), QStringLiteral("second.pdf"));
    EXPECT_FALSE(thumbnails[1]->isImage());
    // The stored picture is 300 × 120, yet its tile stays square.
    EXPECT_EQ(thumbnails[0]->size(), QSize(84, 84));
    EXPECT_NE(thumbnails[0]->removeButton(), nullptr);
}

TEST_F(AttachmentsPanelTest, RemovingAsksFirstAndCancellingKeepsTheFile)
{
    const Attachment photo = store(QStringLiteral("avant.png"), pngBytes(QSize(20, 20), Qt::blue));
    AttachmentsPanel* panel = makePanel();
    ASSERT_EQ(panel->thumbnails().size(), 1);

    QString question;
    // The answer has to be registered before the click: the click opens a modal dialog and returns
    // when that dialog is closed.
    answerNextDialog([&](QWidget* dialog) {
        question = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage"))->text();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
    });
    QTest::mouseClick(panel->thumbnails().first()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(question, QStringLiteral("Retirer « avant.png » ? Il reste conservé dans l'historique."));
    EXPECT_EQ(noticeText(), std::nullopt);
    // Checked in the table, since a thumbnail still on screen would not prove that the row was
    // left alone.
    EXPECT_FALSE(m_database->attachments().findById(photo.id)->deletedAt.has_value());

    answerNextDialog([&](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    QTest::mouseClick(panel->thumbnails().first()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(noticeText(), QStringLiteral("Fichier retiré."));
    ASSERT_TRUE(waitForThumbnails(panel, 0));
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("Aucune photo pour l'instant."));
    // Removal sets deletedAt and leaves the row and its bytes in place, as the question promised;
    // the panel merely stops listing it.
    const Attachment removed = *m_database->attachments().findById(photo.id);
    EXPECT_TRUE(removed.deletedAt.has_value());
    EXPECT_EQ(removed.data, photo.data);
}

TEST_F(AttachmentsPanelTest, RemovalRefusedByTheServiceShowsItsMessage)
{
    const Attachment photo = store(QStringLiteral("avant.png"), pngBytes(QSize(20, 20), Qt::blue));
    AttachmentsPanel* panel = makePanel();
    ASSERT_EQ(panel->thumbnails().size(), 1);
    // The record is copied before the service removes it, so the panel is then asked to remove
    // something that its own list still showed as present.
    const Attachment shown = panel->thumbnails().first()->attachment();
    m_service->remove(m_session, photo.id, workshopCreate); // removed on another screen meanwhile

    answerNextDialog([&](QWidget* dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    // Called directly with the outdated record. The user confirms, the service refuses, and the
    // refusal must come out as an error notice and not as an exception.
    panel->removeAttachment(shown);
    EXPECT_EQ(noticeText(), QStringLiteral("Pièce jointe introuvable."));
    EXPECT_EQ(Notices::current()->kind(), NoticeKind::error);
}

TEST_F(AttachmentsPanelTest, PictureOpensInTheViewerWithItsTimeAndSize)
{
    QByteArray bytes = pngBytes(QSize(64, 48), Qt::darkGreen);
    // One byte over 1024 makes the viewer say 2 Ko and not 1. A PNG reader stops at the picture's
    // end marker, so the zeros after it do not spoil the image.
    bytes.append(QByteArray(1025 - bytes.size(), '\0')); // padding after the picture's end
    // Stops the test if the encoded picture ever outgrew the size that the expected subtitle
    // relies on.
    ASSERT_EQ(bytes.size(), 1025);
    const Attachment photo = store(QStringLiteral("compteur.png"), bytes);
    AttachmentsPanel* panel = makePanel();

    QString subtitle;
    // The subtitle is copied while the viewer is open, then the file is opened from it, and the
    // last click closes the viewer so that the click on the thumbnail can return.
    answerNextDialog([&](QWidget* dialog) {
        subtitle = dialog->findChild<QLabel*>(QStringLiteral("viewerSubtitle"))->text();
        dialog->findChild<QToolButton*>(QStringLiteral("viewerOpen"))->click();
        dialog->findChild<QToolButton*>(QStringLiteral("viewerClose"))->click();
    });
    QTest::mouseClick(panel->thumbnails().first(), Qt::LeftButton);
    EXPECT_EQ(subtitle, photo.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")) + QStringLiteral(" — 2 Ko"));
    ASSERT_EQ(m_opened.size(), 1u); // from the viewer's open button
    EXPECT_EQ(m_opened[0].id, photo.id);
}

TEST(AttachmentSubtitleTest, SizeInKibibytesRoundedUp)
{
    const QDateTime at(QDate(2024, 3, 5), QTime(14, 7));
    // The cases sit on the rounding edges: 1 byte already counts as 1 Ko, 1024 is still 1, 1025
    // becomes 2, and 5242880 / 1024 is exactly 5120 with nothing to round.
    const std::pair<qint64, const char*> cases[] = {
        { 1, "05/03/2024 14:07 — 1 Ko" },    { 1024, "05/03/2024 14:07 — 1 Ko" },
        { 1025, "05/03/2024 14:07 — 2 Ko" }, { 5242880, "05/03/2024 14:07 — 5120 Ko" },
    };
    for (const auto& [size, expected] : cases)
        EXPECT_EQ(attachmentSubtitle(at, size), QString::fromUtf8(expected)) << size;
}

TEST(TemporaryCopyNameTest, NeverLeavesItsFolder)
{
    // What precedes the last slash or backslash is dropped, which also takes the drive letter
    // away. Leading dots go too, so ".bashrc" becomes "bashrc"; characters such as : * ? turn into
    // underscores, and a name with nothing left becomes "fichier".
    const std::pair<const char*, const char*> cases[] = {
        { "photo.png", "photo.png" },
        { "../../.bashrc", "bashrc" },
        { "C:\\Windows\\system32\\evil.pdf", "evil.pdf" },
        { "..", "fichier" },
        { "a:b*c?.pdf", "a_b_c_.pdf" },
        { "   ", "fichier" },
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(temporaryCopyName(QString::fromUtf8(stored)), QString::fromUtf8(expected)) << stored;
}

TEST(AttachmentThumbnailTest, LongNamesAreCutToTwoLines)
{
    QFont font;
    // A size in pixels keeps the text's width independent of the screen's resolution, which a size
    // in points would not.
    font.setPixelSize(11);
    // The name has no spaces, so it must be broken inside what is a single word, and what does not
    // fit in two lines of 72 pixels ends in an ellipsis. A short name gives one line and is not
    // padded to two.
    const QStringList lines = AttachmentThumbnail::nameLines(
        QStringLiteral("ordonnance_du_docteur_ndiaye_pour_madame_fall_mars_2024.pdf"), font, 72, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("…")));
    EXPECT_EQ(AttachmentThumbnail::nameLines(QStringLiteral("a.pdf"), font, 72, 2), QStringList { QStringLiteral("a.pdf") });
}

} // namespace
