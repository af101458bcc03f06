// Document files: names cleaned, folders made, files replaced and flushed, and every file or link
// handed to the desktop as one address. A recorder stands in for the desktop, so nothing is opened.

#include "core/platform/desktop_launcher.h"
#include "shared/documents/document_files.h"

#include "core/errors/file_system_error.h"

#include "support/user_folder_test.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QUrl>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the saving and opening of documents on real files below a folder of the test, with a
// recorder in place of the desktop. A test calls one of the functions, reads the file back from
// disk and then looks at the recorded addresses to see what would have been opened. The fixture
// also redirects the temporary folder through TMPDIR, which is process-wide and is put back
// afterwards. The last two tests look at permissions and ownership and fix the umask first, so
// that the result does not depend on the account running them.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty; the callers all expect some content, so it
    // still fails their comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DocumentFilesTest : public UserFolderTest
{
protected:
    // What would have reached the desktop, in the order of the calls.
    std::vector<QUrl> opened;

    void SetUp() override
    {
        UserFolderTest::SetUp();
        // An unset variable and an empty one look the same through qgetenv, so being set is
        // recorded apart from the value.
        if (qEnvironmentVariableIsSet("TMPDIR"))
            m_savedTemp = qgetenv("TMPDIR");
        QDir().mkpath(pathOf(QStringLiteral("tmp")));
        qputenv("TMPDIR", QFile::encodeName(pathOf(QStringLiteral("tmp"))));
        // The recorder keeps a pointer to this fixture, so it has to be taken out before the
        // fixture is destroyed. Returning true reports the target as opened.
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            opened.push_back(target);
            return true;
        });
    }

    void TearDown() override
    {
        DesktopLauncher::recordInstead({});
        // A variable that was not set before is removed again, not left behind as an empty one.
        if (m_savedTemp)
            qputenv("TMPDIR", *m_savedTemp);
        else
            qunsetenv("TMPDIR");
        UserFolderTest::TearDown();
    }

    // The fixture does not create this folder: the first saving test relies on its absence.
    QString documents() const { return pathOf(QStringLiteral("home/Documents/OStrel")); }

private:
    std::optional<QByteArray> m_savedTemp;
};

TEST(DocumentFileNameTest, ForbiddenCharactersBecomeUnderscores)
{
    // Each forbidden character becomes one underscore, so the length stays the same. Dots, spaces,
    // accents, brackets and "&" are kept. In "../../x" the two slashes are replaced, which leaves
    // a single name and no way up the folders.
    const std::vector<std::pair<QString, QString>> cases = {
        { QStringLiteral("BL 2026/04:12.pdf"), QStringLiteral("BL 2026_04_12.pdf") },
        { QStringLiteral("a\\b/c:d*e?f\"g<h>i|j"), QStringLiteral("a_b_c_d_e_f_g_h_i_j") },
        { QStringLiteral("Étiquettes (été) & co.pdf"), QStringLiteral("Étiquettes (été) & co.pdf") },
        { QStringLiteral("../../x"), QStringLiteral(".._.._x") },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(cleanDocumentFileName(name), expected) << name.toStdString();
}

TEST_F(DocumentFilesTest, SavesUnderDocumentsAndOpensTheFile)
{
    // Shows that the save itself has to make the whole chain of folders.
    ASSERT_FALSE(QDir(documents()).exists());
    const QString path = saveDocument(QStringLiteral("Livraisons"), QStringLiteral("BL 2026/04:12.pdf"), "%PDF-1");

    EXPECT_EQ(path, documents() + QStringLiteral("/Livraisons/BL 2026_04_12.pdf"));
    EXPECT_EQ(contentOf(path), QByteArray("%PDF-1"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(path));
}

TEST_F(DocumentFilesTest, SavingAgainReplacesTheFile)
{
    // The first content is the longer one on purpose: writing over it without shortening the file
    // would leave its tail after "second".
    saveDocument(QStringLiteral("Devis"), QStringLiteral("DV-1.pdf"), "first, longer version");
    const QString path = saveDocument(QStringLiteral("Devis"), QStringLiteral("DV-1.pdf"), "second");
    EXPECT_EQ(contentOf(path), QByteArray("second"));
    // One entry only: the second save neither picks another name nor leaves a working file in the
    // listing.
    EXPECT_EQ(QDir(documents() + QStringLiteral("/Devis")).entryList(QDir::Files), QStringList { QStringLiteral("DV-1.pdf") });
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(DocumentFilesTest, OpensBytesFromTheTemporaryFolder)
{
    const QString path = openBytes("payslip", QStringLiteral("Bulletin-Awa Diop-03/2026.pdf"));
    // The folder name ends with the last part of the home path, and the slash in the file name has
    // become an underscore.
    EXPECT_EQ(path, pathOf(QStringLiteral("tmp/ostrel-%1/Bulletin-Awa Diop-03_2026.pdf").arg(QDir::home().dirName())));
    EXPECT_EQ(contentOf(path), QByteArray("payslip"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), QUrl::fromLocalFile(path));
}

TEST_F(DocumentFilesTest, AFolderThatCannotBeMadeFailsAndOpensNothing)
{
    // A file where the folder should be.
    QDir().mkpath(documents());
    // A plain file already has the folder's name, so the folder cannot be created, and the failure
    // has to come before anything is handed to the desktop.
    QFile blocker(documents() + QStringLiteral("/Production"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_THROW(saveDocument(QStringLiteral("Production"), QStringLiteral("OF 1.pdf"), "x"), FileSystemError);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DocumentFilesTest, ShellCharactersInAPathStayPartOfTheOneTarget)
{
    // These characters are legal in a file name and are not replaced, so they have to come through
    // the address unchanged and still lead to the existing file.
    const QString path = saveDocument(QStringLiteral("Ventes"), QStringLiteral("V&1 ^x (copie); $(id) `id`.pdf"), "x");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened.front().isLocalFile());
    EXPECT_EQ(opened.front().toLocalFile(), path);
    EXPECT_TRUE(QFile::exists(opened.front().toLocalFile()));
}

TEST_F(DocumentFilesTest, OpensFilesAndAddresses)
{
    const QString file = pathOf(QStringLiteral("a & b (1).pdf"));
    // The file is never created: the path is passed on as a target without having to exist here.
    EXPECT_TRUE(openWithSystem(file));
    EXPECT_TRUE(openWithSystem(QStringLiteral("mailto:compta@example.com")));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].toLocalFile(), file);
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("mailto:compta@example.com")));
}

TEST_F(DocumentFilesTest, OpensOnlyWebAndMailLinks)
{
    struct Case {
        QString link;
        bool opens;
    };
    const std::vector<Case> cases = {
        { QStringLiteral("https://wa.me/237690000000?text=Bonjour"), true },
        { QStringLiteral("http://example.com/compte"), true },
        { QStringLiteral("HTTPS://example.com"), true },
        { QStringLiteral("mailto:contact@example.com"), true },
        { QStringLiteral("javascript:alert(1)"), false },
        { QStringLiteral("file:///etc/passwd"), false },
        { QStringLiteral("ftp://example.com/x"), false },
        { QStringLiteral("https://"), false },
        { QStringLiteral("pas une adresse"), false },
        { QStringLiteral("/home/user/x.pdf"), false },
        { QStringLiteral(""), false },
    };
    for (const Case& c : cases) {
        // Emptied for every link, so the count below is 0 or 1 for that link alone.
        opened.clear();
        EXPECT_EQ(openExternal(c.link), c.opens) << c.link.toStdString();
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.link.toStdString();
    }
}

} // namespace

// The usual umask for the time of a test.
class UsualUmask
{
public:
    // The call returns the previous mask, kept for the destructor. Under 022 new files would
    // usually get 0644 and new folders 0755, so the 0600 and 0700 expected by the tests cannot
    // come from the mask.
    UsualUmask()
        : m_saved(::umask(022))
    {
    }
    // Runs on every way out of the test, including a failed assertion.
    ~UsualUmask() { ::umask(m_saved); }

private:
    mode_t m_saved;
};

TEST_F(DocumentFilesTest, EveryDocumentIsTheUsersAloneUnderTheUsualUmask)
{
    const UsualUmask usual;
    // A folder of an earlier version, readable by all.
    ASSERT_TRUE(QDir().mkpath(documents() + QStringLiteral("/Rapports")));
    // Set explicitly because these folders exist before the first write: saving has to tighten
    // them, not just create new ones correctly.
    ASSERT_EQ(::chmod(QFile::encodeName(documents()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(documents() + QStringLiteral("/Rapports")).constData(), 0755), 0);

    // Reports, invoices, delivery notes, quotes, labels and exports are saved; payslips and
    // attachments are opened from the temporary folder.
    QStringList written;
    // "Rapports" is already there with open permissions, while the other folders are made by the
    // call.
    for (const char* folder : { "Rapports", "Ventes", "Livraisons", "Devis", "Étiquettes", "Exports", "Pressing" })
        written << writeToDocuments(QString::fromUtf8(folder), QStringLiteral("doc.pdf"), "%PDF-1");
    written << openBytes("payslip", QStringLiteral("Bulletin.pdf"));
    for (const QString& path : written) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(permissionBits(path), 0600u);
        EXPECT_EQ(permissionBits(QFileInfo(path).absolutePath()), 0700u);
    }
    EXPECT_EQ(permissionBits(documents()), 0700u);
    // Nothing of the writing is left beside the documents.
    EXPECT_EQ(QDir(documents() + QStringLiteral("/Rapports")).entryList(QDir::Files | QDir::Hidden),
              QStringList { QStringLiteral("doc.pdf") });
}

TEST_F(DocumentFilesTest, ATemporaryFolderThatIsNotTheUsersOwnIsNeverUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder of another account needs the administrator";
    const UsualUmask usual;
    const QString tmp = pathOf(QStringLiteral("tmp"));
    // The name openBytes would choose by itself, so each case stands exactly where the program
    // looks first.
    const QString named = tmp + QStringLiteral("/ostrel-") + QDir::home().dirName();
    struct Case {
        const char* name;
        // A function without result, as fatal assertions need. A failed one leaves only this
        // function, not the test.
        std::function<void()> plant;
    };
    const std::vector<Case> cases {
        { "made by another account, open to all",
          [&] {
              ASSERT_TRUE(QDir().mkpath(named));
              ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0777), 0);
              ASSERT_EQ(::chown(QFile::encodeName(named).constData(), 65534, 65534), 0);
          } },
        { "a link to another account's folder",
          [&] {
              const QString theirs = pathOf(QStringLiteral("theirs"));
              ASSERT_TRUE(QDir().mkpath(theirs));
              ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
              ASSERT_TRUE(QFile::link(theirs, named));
          } },
        { "the user's own, left open to all by an earlier version",
          [&] {
              ASSERT_TRUE(QDir().mkpath(named));
              ASSERT_EQ(::chmod(QFile::encodeName(named).constData(), 0777), 0);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty temporary folder, without the folder or link of the case
        // before.
        QDir(tmp).removeRecursively();
        QFile::remove(named);
        QDir(pathOf(QStringLiteral("theirs"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(tmp));
        c.plant();
        // The folder chosen at an earlier call no longer stands.
        qputenv("TMPDIR", QFile::encodeName(pathOf(QStringLiteral("tmp2"))));
        QDir().mkpath(pathOf(QStringLiteral("tmp2")));
        (void)privateTemporaryFolder();
        // Back to the prepared folder, so the next call has to examine it anew.
        qputenv("TMPDIR", QFile::encodeName(tmp));

        const QString path = openBytes("payslip", QStringLiteral("Bulletin.pdf"));
        const QString folder = QFileInfo(path).absolutePath();
        // Unlike stat, lstat describes a link itself and not its target, so a link used as the
        // folder would fail the directory check.
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_uid, ::geteuid());
        EXPECT_EQ(permissionBits(folder), 0700u);
        EXPECT_EQ(permissionBits(path), 0600u);
        // The folder may have another name than the prepared one, but it has to stay inside the
        // same temporary folder.
        EXPECT_TRUE(folder.startsWith(tmp + QLatin1Char('/'))) << folder.toStdString();
        // In the link case this shows that nothing was written through the link.
        EXPECT_TRUE(QDir(pathOf(QStringLiteral("theirs"))).isEmpty());
    }
}
