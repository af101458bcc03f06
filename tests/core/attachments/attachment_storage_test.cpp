// Attached files as the database keeps them: adding from bytes and from a file on disk, the type
// and size rules with both sides of each limit, removal as a mark, the live list of a record, and
// the database's refusal to delete or alter a stored file.

#include "support/database_test.h"
#include "support/wait.h"

#include "core/attachments/attachment_service.h"
#include "core/database/database_error.h"
#include "core/database/generated/attachment_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <functional>

#include <sys/fsuid.h>

namespace {

using Json = nlohmann::ordered_json;

// Runs the attachment service against a test database, from adding a file through the watched list
// to removal, and then tries the database's own rules with plain SQL. The fixture supplies a
// session with one right and a service built on that database; the tests call the service and read
// the attachment and audit tables back. Refusals go through a helper that compares both tables
// before and after. Small builders make content of an exact size behind a chosen signature, so a
// limit can be met from both sides. Temporary triggers make the audit write fail, to show that a
// change and its audit entry stand or fall together.
const QString workOrder = QStringLiteral("work_order");
// The one right the fixture's sessions hold. Permission refusals quote this text between brackets,
// so a change here must be matched in the expected messages.
const QString workshopCreate = QStringLiteral("workshop.create");
// Taken from the service, so the sizes tested move with it; the expected messages spell out « 5 Mo
// » and do not.
constexpr qint64 limit = AttachmentService::maxSizeBytes;

// Content of `size` bytes that begins with `signature` (cut to `size` when longer).
QByteArray contentOf(const QByteArray& signature, qint64 size)
{
    // left() returns the whole signature when it is shorter than `size`, so the padding below is
    // never negative. For example, png(9) is the eight signature bytes and one 'x', while jpeg(3)
    // is the signature cut to three bytes with no padding.
    QByteArray bytes = signature.left(size);
    bytes.append(QByteArray(size - bytes.size(), 'x'));
    return bytes;
}

QByteArray png(qint64 size) { return contentOf(QByteArray("\x89PNG\r\n\x1a\n", 8), size); }
QByteArray jpeg(qint64 size) { return contentOf(QByteArray("\xFF\xD8\xFF\xE0", 4), size); }
QByteArray pdf(qint64 size) { return contentOf(QByteArray("%PDF-1.7"), size); }

// Opens files as an unprivileged user for its lifetime, so that file permissions hold even when
// the tests run as root (a file-system id other than 0 drops the permission override). Without
// the privilege to switch, it changes nothing.
class UnprivilegedFileAccess
{
public:
    // setfsuid() returns the previous id whether or not the switch succeeded, so one call both
    // switches and remembers. The id belongs to the calling thread on Linux, so the file must be
    // opened on the thread that holds this object.
    UnprivilegedFileAccess()
        : m_previous(static_cast<uid_t>(setfsuid(65534)))
    {
    }
    // Runs also when an exception leaves the scope, which is the normal way out here since the
    // guarded call is expected to throw. If the switch had no effect, this sets the id that was
    // already in force.
    ~UnprivilegedFileAccess() { setfsuid(m_previous); }

    // A copy would restore the id at the end of its own life, possibly while the first object is
    // still meant to hold the switch.
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

private:
    uid_t m_previous;
};

class AttachmentStorageTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // Needs the base set-up first, because the session is built from rows stored in the test
        // database.
        m_session = sessionFor(seedEstablishment(), QStringLiteral("awa"), { workshopCreate });
        m_service.emplace(*m_database, SystemClock {}, AuditLogger(*m_database));
    }

    // A signed-in user of the establishment with the given rights.
    AppSession sessionFor(const QString& establishmentId, const QString& username, const QSet<QString>& permissions)
    {
        // Both lookups are dereferenced at once, so the establishment must already be stored and
        // must point to a stored organisation.
        const Establishment establishment = *m_database->establishments().findById(establishmentId);
        const Organization organization = *m_database->organizations().findById(establishment.organizationId);
        // The user is a stored row and not just a value in memory, since attachments and audit
        // entries carry its id.
        const User user = m_database->users().insertReturning(UsersCompanion::insert(
            newId(), organization.id, QStringLiteral("Awa Diallo"), username, QStringLiteral("$2b$12$hash")));
        return AppSession { .user = user,
                            .organization = organization,
                            .establishment = establishment,
                            .roleName = QStringLiteral("Mécanicien"),
                            .permissions = permissions,
                            .deviceId = newId(),
                            .deviceShortCode = QStringLiteral("P01") };
    }

    AppSession sessionWithout(const QString& permission) const
    {
        // Works on a copy, so m_session keeps its right for the rest of the test.
        AppSession session = m_session;
        session.permissions.remove(permission);
        return session;
    }

    // A second establishment of the same organisation, with its own user.
    AppSession otherEstablishmentSession()
    {
        // The new establishment hangs from the organisation of m_session, so the two sessions
        // differ by establishment and user while sharing the organisation.
        const QString establishmentId = newId();
        m_database->establishments().insert(EstablishmentsCompanion::insert(
            establishmentId, m_session.organization.id, QStringLiteral("Annexe"), QStringLiteral("EST02")));
        return sessionFor(establishmentId, QStringLiteral("binta"), { workshopCreate });
    }

    std::vector<Attachment> storedAttachments() const
    {
        // Ordered by rowid, that is by insertion here, so a test can compare the result with a
        // list written in the order of its calls.
        return m_database->attachments().select({}, {}, QStringLiteral("rowid"));
    }
    // The same order makes back() the latest entry and audit[1] the entry of the second operation.
    std::vector<AuditLog> auditRows() const { return m_database->auditLogs().select({}, {}, QStringLiteral("rowid")); }

    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = pathOf(name);
        QFile file(path);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The file is closed when `file` goes out of scope, so the bytes are
        // written out before the caller uses the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // Runs `action`, which must refuse with `Exception` and `message`, and checks that neither
    // the attachments nor the audit trail changed.
    template <typename Exception>
    void expectRefused(const std::function<void()>& action, const QString& message)
    {
        // Whole rows are kept and not just their number, so a changed column is noticed as well as
        // an added row.
        const std::vector<Attachment> attachmentsBefore = storedAttachments();
        const std::vector<AuditLog> auditBefore = auditRows();
        // An exception of an unrelated type is not caught here and fails the test by escaping. An
        // action that is accepted records a failure but does not stop, so the comparisons below
        // still show what it wrote.
        try {
            action();
            ADD_FAILURE() << "accepted; expected the refusal " << message.toStdString();
        } catch (const Exception& refusal) {
            EXPECT_EQ(refusal.message(), message);
        }
        EXPECT_EQ(storedAttachments(), attachmentsBefore);
        EXPECT_EQ(auditRows(), auditBefore);
    }

    // Optional because it can be built only once the base set-up has made the database available.
    std::optional<AttachmentService> m_service;
    AppSession m_session;
};

TEST_F(AttachmentStorageTest, AddStoresTheFileWithItsContextAndAuditsIt)
{
    const QByteArray bytes = png(2048);
    // The service uses the system clock, so the creation time cannot be known exactly. It is
    // bracketed by two readings, with both ends allowed because the calls may fall on the same
    // instant.
    const QDateTime before = QDateTime::currentDateTime();

    // The name has spaces before it and a space and a tab after it, to be trimmed; the space
    // between the two words must stay.
    const Attachment row = m_service->add(m_session, bytes, QStringLiteral("wo-1"), workOrder,
                                          QStringLiteral("  avant réparation.png \t"), workshopCreate);

    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_EQ(row.id.size(), 36);
    EXPECT_EQ(row.establishmentId, m_session.establishment.id);
    EXPECT_EQ(row.userId, m_session.user.id);
    EXPECT_EQ(row.entityType, workOrder);
    EXPECT_EQ(row.entityId, QStringLiteral("wo-1"));
    EXPECT_EQ(row.fileName, QStringLiteral("avant réparation.png"));
    EXPECT_EQ(row.mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(row.sizeBytes, 2048);
    EXPECT_EQ(row.data, bytes);
    EXPECT_EQ(row.caption, std::nullopt);
    EXPECT_EQ(row.deletedAt, std::nullopt);
    EXPECT_EQ(row.version, 1);
    EXPECT_EQ(row.syncStatus, QStringLiteral("pending"));
    EXPECT_GE(row.createdAt, before);
    EXPECT_LE(row.createdAt, after);
    EXPECT_EQ(row.updatedAt, row.createdAt);
    // The returned row is the stored one, and a reopened database reads the same bytes.
    EXPECT_EQ(storedAttachments(), std::vector<Attachment> { row });
    EXPECT_EQ(openDatabase()->attachments().findById(row.id), row);

    const std::vector<AuditLog> audit = auditRows();
    // Stops the test if the count is wrong, since the lines below index the first entry.
    ASSERT_EQ(audit.size(), 1u);
    EXPECT_EQ(audit[0].action, QStringLiteral("attach"));
    // The entry is filed under the work order, not under the attachment, whose id appears inside
    // the new values.
    EXPECT_EQ(audit[0].entityType, workOrder);
    EXPECT_EQ(audit[0].entityId, QStringLiteral("wo-1"));
    EXPECT_EQ(audit[0].oldValues, std::nullopt);
    // The values are compared as text, so the order of the keys counts. ordered_json keeps them as
    // written: attachment, file, size.
    EXPECT_EQ(audit[0].newValues,
              QString::fromStdString(Json { { "attachment", row.id.toStdString() },
                                            { "file", "avant réparation.png" },
                                            { "size", 2048 } }
                                         .dump()));
    EXPECT_EQ(audit[0].userId, m_session.user.id);
    EXPECT_EQ(audit[0].establishmentId, m_session.establishment.id);
    EXPECT_EQ(audit[0].deviceId, m_session.deviceId);

    // Attachments travel by the file synchronisation, never by the queue.
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM sync_queue")).toInt(), 0);
}

TEST_F(AttachmentStorageTest, TypeComesFromTheFirstBytesOnly)
{
    // No value in `mimeType` means the content is not recognised.
    struct Case {
        const char* label;
        QByteArray bytes;
        std::optional<QString> mimeType;
    };
    const QString pngType = QStringLiteral("image/png");
    const QString jpegType = QStringLiteral("image/jpeg");
    const QString pdfType = QStringLiteral("application/pdf");
    // The length and the signature are separate conditions. Four right bytes are enough to
    // recognise a PNG, yet eight bytes in all are refused and nine accepted; a JPEG passes from
    // four bytes and a PDF from five. The explicit length matters where the content holds a zero
    // byte, which would otherwise end the string early.
    const std::vector<Case> cases {
        { "PNG of 9 bytes", png(9), pngType },
        { "PNG of 8 bytes", png(8), std::nullopt },
        { "PNG signature alone", QByteArray("\x89PNG", 4), std::nullopt },
        { "PNG with only its first four bytes right", contentOf(QByteArray("\x89PNGxxxx"), 20), pngType },
        { "JPEG of 4 bytes", jpeg(4), jpegType },
        { "JPEG of 3 bytes", jpeg(3), std::nullopt },
        { "JPEG missing its third byte", contentOf(QByteArray("\xFF\xD8\x00", 3), 20), std::nullopt },
        { "PDF of 5 bytes", pdf(5), pdfType },
        { "PDF of 4 bytes", pdf(4), std::nullopt },
        { "PDF in small letters", contentOf(QByteArray("%pdf"), 20), std::nullopt },
        { "GIF", contentOf(QByteArray("GIF89a"), 100), std::nullopt },
        { "text", QByteArray("just some text, not a picture"), std::nullopt },
        { "signature not at the start", QByteArray(" %PDF-1.7 and more"), std::nullopt },
        { "no bytes", QByteArray(), std::nullopt },
        { "one byte", QByteArray("\x89", 1), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AttachmentService::mimeOf(c.bytes), c.mimeType);
    }
}

TEST_F(AttachmentStorageTest, NameIsTrimmedAndPlaysNoPartInTheType)
{
    struct Case {
        QString given;
        QByteArray bytes;
        QString storedName;
        QString mimeType;
    };
    // A null name and a blank one both become « fichier ». The name scan.jpg over PDF content is
    // stored as a PDF, so the extension is not consulted. Trimming removes the tab and the line
    // break at the ends and leaves the inner spaces.
    const std::vector<Case> cases {
        { QStringLiteral("   "), jpeg(10), QStringLiteral("fichier"), QStringLiteral("image/jpeg") },
        { QString(), jpeg(10), QStringLiteral("fichier"), QStringLiteral("image/jpeg") },
        { QStringLiteral("scan.jpg"), pdf(10), QStringLiteral("scan.jpg"), QStringLiteral("application/pdf") },
        { QStringLiteral("\tordonnance du 3 mai.pdf\n"), pdf(10), QStringLiteral("ordonnance du 3 mai.pdf"),
          QStringLiteral("application/pdf") },
        { QStringLiteral("photo"), png(10), QStringLiteral("photo"), QStringLiteral("image/png") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        const Attachment row = m_service->add(m_session, c.bytes, QStringLiteral("wo-1"), workOrder, c.given, workshopCreate);
        EXPECT_EQ(row.fileName, c.storedName);
        EXPECT_EQ(row.mimeType, c.mimeType);
        // The audit entry must carry the trimmed name as well, not the one given. back() is the
        // entry this add has just written.
        EXPECT_EQ(Json::parse(auditRows().back().newValues->toStdString())["file"], c.storedName.toStdString());
    }
}

TEST_F(AttachmentStorageTest, SizeLimitIsFiveMebibytesInclusive)
{
    // Both sizes must pass, which makes the limit itself the largest accepted size; limit + 1 is
    // refused below.
    for (const qint64 size : { limit - 1, limit }) {
        SCOPED_TRACE(size);
        const Attachment row = m_service->add(m_session, pdf(size), QStringLiteral("wo-1"), workOrder,
                                              QStringLiteral("grand.pdf"), workshopCreate);
        EXPECT_EQ(row.sizeBytes, size);
        // Reads the row again and counts its bytes, so a recorded size that does not match the
        // stored content would show.
        EXPECT_EQ(m_database->attachments().findById(row.id)->data.size(), size);
    }
    expectRefused<ValidationException>(
        [&] { m_service->add(m_session, pdf(limit + 1), QStringLiteral("wo-1"), workOrder, QStringLiteral("trop.pdf"), workshopCreate); },
        QStringLiteral("Le fichier dépasse 5 Mo."));
    // The two accepted files, and nothing from the refused one.
    EXPECT_EQ(storedAttachments().size(), 2u);
}

TEST_F(AttachmentStorageTest, AddRefusesBadFilesAndMissingRightsWritingNothing)
{
    // One file already stored, so "unchanged" is checked against a non-empty table.
    m_service->add(m_session, png(100), QStringLiteral("wo-1"), workOrder, QStringLiteral("a.png"), workshopCreate);

    struct Case {
        const char* label;
        QByteArray bytes;
        QString permission;
        QString message;
    };
    const QString formats = QStringLiteral("Formats acceptés : photo (JPEG, PNG) ou PDF.");
    // The row that is both too large and of no type fixes the order of the checks: the size is
    // judged before the type. The short files carry a correct beginning and are refused for their
    // length, with the same message as a GIF.
    const std::vector<Case> cases {
        { "empty", QByteArray(), workshopCreate, QStringLiteral("Le fichier est vide.") },
        { "too large", png(limit + 1), workshopCreate, QStringLiteral("Le fichier dépasse 5 Mo.") },
        { "too large and of no type", QByteArray(limit + 1, 'x'), workshopCreate, QStringLiteral("Le fichier dépasse 5 Mo.") },
        { "GIF", contentOf(QByteArray("GIF89a"), 100), workshopCreate, formats },
        { "PNG of 8 bytes", png(8), workshopCreate, formats },
        { "JPEG of 3 bytes", jpeg(3), workshopCreate, formats },
        { "PDF of 4 bytes", pdf(4), workshopCreate, formats },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        expectRefused<ValidationException>(
            [&] { m_service->add(m_session, c.bytes, QStringLiteral("wo-1"), workOrder, QStringLiteral("f"), c.permission); },
            c.message);
    }

    // The right is checked before anything else, and it is the one the caller names.
    const AppSession withoutRight = sessionWithout(workshopCreate);
    // The empty content would be refused on its own account, so getting the permission message for
    // it shows that the right comes first.
    for (const QByteArray& bytes : { png(100), QByteArray() }) {
        expectRefused<PermissionDeniedException>(
            [&] { m_service->add(withoutRight, bytes, QStringLiteral("wo-1"), workOrder, QStringLiteral("f"), workshopCreate); },
            QStringLiteral("Action non autorisée (workshop.create)."));
    }
    // The session holds workshop.create and is still refused, because the last argument names
    // pharmacy.create. A caller must therefore pass the right that fits the record.
    expectRefused<PermissionDeniedException>(
        [&] { m_service->add(m_session, png(100), QStringLiteral("rx-1"), QStringLiteral("pharmacy_prescription"), QStringLiteral("f"),
                             QStringLiteral("pharmacy.create")); },
        QStringLiteral("Action non autorisée (pharmacy.create)."));
}

TEST_F(AttachmentStorageTest, FailedAuditUndoesTheStoredFile)
{
    // A write refused inside the operation's transaction, after the attachment row.
    m_database->customStatement(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'audit refusé'); END"));

    // The text raised by the trigger must reach the caller unchanged, which shows that this
    // trigger and not some other error stopped the add.
    try {
        m_service->add(m_session, png(100), QStringLiteral("wo-1"), workOrder, QStringLiteral("a.png"), workshopCreate);
        ADD_FAILURE() << "the add went through";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("audit refusé"));
    }
    // The attachment row was written before the audit entry failed, so an empty table means that
    // the shared transaction was rolled back.
    EXPECT_TRUE(storedAttachments().empty());

    // The trigger has to go so that one file can be stored for the second half, which repeats the
    // failure on removal. It is a temporary trigger, hence the temp. prefix in its name.
    m_database->customStatement(QStringLiteral("DROP TRIGGER temp.refuse_audit"));
    const Attachment row = m_service->add(m_session, png(100), QStringLiteral("wo-1"), workOrder, QStringLiteral("a.png"), workshopCreate);
    m_database->customStatement(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'audit refusé'); END"));
    EXPECT_THROW(m_service->remove(m_session, row.id, workshopCreate), DatabaseError);
    // The row equals the one returned by the add, so the removal mark written before the failed
    // audit entry was undone too.
    EXPECT_EQ(storedAttachments(), std::vector<Attachment> { row });
}

TEST_F(AttachmentStorageTest, AddFileReadsTheFileFromDisk)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString mimeType;
    };
    // The disk path meets the same inclusive limit as the bytes do: limit - 1 and limit are both
    // accepted.
    const std::vector<Case> cases {
        { "carte grise.jpg", jpeg(limit - 1), QStringLiteral("image/jpeg") },
        { "pare-choc.png", png(limit), QStringLiteral("image/png") },
        { "devis.pdf", pdf(1234), QStringLiteral("application/pdf") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QString::fromUtf8(c.name), c.bytes);
        const Attachment row = m_service->addFile(m_session, path, QStringLiteral("wo-1"), workOrder, workshopCreate);
        // The stored name is the last part of the path, without the folder.
        EXPECT_EQ(row.fileName, QString::fromUtf8(c.name));
        EXPECT_EQ(row.mimeType, c.mimeType);
        EXPECT_EQ(row.sizeBytes, c.bytes.size());
        EXPECT_EQ(m_database->attachments().findById(row.id)->data, c.bytes);
        EXPECT_EQ(auditRows().back().action, QStringLiteral("attach"));
    }
}

TEST_F(AttachmentStorageTest, AddFileRefusesWritingNothing)
{
    const QString unreadable = QStringLiteral("Le fichier ne peut pas être lu.");
    struct Case {
        const char* label;
        std::function<QString()> prepare;  // makes the file and returns its path
        QString message;
    };
    // The missing file and the folder give the same message, since neither can be read as a file.
    // The file photo.png holds GIF content, so its extension does not help it.
    const std::vector<Case> cases {
        { "just over the limit", [&] { return writeFile(QStringLiteral("grand.pdf"), pdf(limit + 1)); },
          QStringLiteral("Le fichier dépasse 5 Mo.") },
        { "empty", [&] { return writeFile(QStringLiteral("vide.png"), {}); }, QStringLiteral("Le fichier est vide.") },
        { "of no accepted type", [&] { return writeFile(QStringLiteral("photo.png"), contentOf("GIF89a", 50)); },
          QStringLiteral("Formats acceptés : photo (JPEG, PNG) ou PDF.") },
        { "missing", [&] { return pathOf(QStringLiteral("absent.png")); }, unreadable },
        { "a folder", [&] { return m_folder.path(); }, unreadable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The file is made here, before the helper records the tables, so the refused call is the
        // one thing that happens between the two readings.
        const QString path = c.prepare();
        expectRefused<ValidationException>(
            [&] { m_service->addFile(m_session, path, QStringLiteral("wo-1"), workOrder, workshopCreate); }, c.message);
    }

    // The right comes first, even for a file that could not be stored anyway.
    const QString tooLarge = writeFile(QStringLiteral("grand2.pdf"), pdf(limit + 1));
    expectRefused<PermissionDeniedException>(
        [&] { m_service->addFile(sessionWithout(workshopCreate), tooLarge, QStringLiteral("wo-1"), workOrder, workshopCreate); },
        QStringLiteral("Action non autorisée (workshop.create)."));
}

TEST_F(AttachmentStorageTest, AddFileRefusesAHugeFileWithoutLoadingIt)
{
    // A sparse file far larger than memory: loading it whole would fail or take minutes.
    const QString path = pathOf(QStringLiteral("énorme.pdf"));
    {
        // The inner scope closes the file before the service looks at it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An accepted beginning, so the size is the one thing left to refuse.
        file.write("%PDF-1.7");
        // The first factor is made 64-bit before the multiplication: the product is
        // 68,719,476,736, which a 32-bit int cannot hold.
        ASSERT_TRUE(file.resize(qint64(64) * 1024 * 1024 * 1024));
    }
    expectRefused<ValidationException>(
        [&] { m_service->addFile(m_session, path, QStringLiteral("wo-1"), workOrder, workshopCreate); },
        QStringLiteral("Le fichier dépasse 5 Mo."));
}

TEST_F(AttachmentStorageTest, AddFileJudgesTheSizeBeforeOpeningTheFile)
{
    // Files no one may read, in a folder anyone may search: only the size is reachable.
    ASSERT_TRUE(QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                           | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    // Both files are written first and lose their permissions afterwards, since a file without any
    // permission could not be opened for writing.
    const QString tooLarge = writeFile(QStringLiteral("verrouillé.pdf"), pdf(limit + 1));
    const QString small = writeFile(QStringLiteral("verrouillé2.pdf"), pdf(100));
    for (const QString& path : { tooLarge, small })
        ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));

    // The switch lasts for the service call alone. The helper reads the tables before and after it
    // under the normal id.
    auto addUnprivileged = [&](const QString& path) {
        const UnprivilegedFileAccess unprivileged;
        m_service->addFile(m_session, path, QStringLiteral("wo-1"), workOrder, workshopCreate);
    };
    {
        // Tries the small file under the same switch. If it opens anyway, the expected refusals
        // would prove nothing, so the test is skipped; leaving the scope restores the id in that
        // case as well.
        const UnprivilegedFileAccess unprivileged;
        if (QFile probe(small); probe.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "file permissions do not stop this process from reading";
    }
    // Refused for its size although it cannot be opened: it was never read.
    expectRefused<ValidationException>([&] { addUnprivileged(tooLarge); }, QStringLiteral("Le fichier dépasse 5 Mo."));
    // Within the limit, the same kind of file is refused as unreadable.
    expectRefused<ValidationException>([&] { addUnprivileged(small); }, QStringLiteral("Le fichier ne peut pas être lu."));
}

TEST_F(AttachmentStorageTest, RemoveMarksTheRowAndKeepsTheFile)
{
    const Attachment added = m_service->add(m_session, jpeg(500), QStringLiteral("wo-1"), workOrder,
                                            QStringLiteral("rayure.jpg"), workshopCreate);
    // As the file synchronisation leaves a row once sent.
    AttachmentsCompanion sent;
    // The add leaves the row pending. Setting it to synced first makes the later check mean
    // something: the pending state must come from the removal itself.
    sent.syncStatus = QStringLiteral("synced");
    m_database->attachments().update(sent, QStringLiteral("id = ?"), { added.id });
    const QDateTime before = QDateTime::currentDateTime();

    m_service->remove(m_session, added.id, workshopCreate);

    const QDateTime after = QDateTime::currentDateTime();
    const Attachment removed = *m_database->attachments().findById(added.id);
    // Stops the test if the mark is missing, since the lines below dereference it.
    ASSERT_TRUE(removed.deletedAt.has_value());
    EXPECT_GE(*removed.deletedAt, before);
    EXPECT_LE(*removed.deletedAt, after);
    EXPECT_EQ(removed.updatedAt, *removed.deletedAt);
    EXPECT_EQ(removed.syncStatus, QStringLiteral("pending"));
    // Everything else as it was: the bytes, the version, the creation time, the name.
    Attachment expected = added;
    // The expected row starts from the one returned by the add and takes over just the two times
    // that the removal sets. The sync status needs no adjustment, because it was pending after the
    // add and is pending again now.
    expected.deletedAt = removed.deletedAt;
    expected.updatedAt = removed.updatedAt;
    EXPECT_EQ(removed, expected);

    const std::vector<AuditLog> audit = auditRows();
    ASSERT_EQ(audit.size(), 2u);
    EXPECT_EQ(audit[1].action, QStringLiteral("detach"));
    EXPECT_EQ(audit[1].entityType, workOrder);
    EXPECT_EQ(audit[1].entityId, QStringLiteral("wo-1"));
    EXPECT_EQ(audit[1].oldValues,
              QString::fromStdString(Json { { "attachment", added.id.toStdString() }, { "file", "rayure.jpg" } }.dump()));
    // The mirror of an add, which has new values and no old ones.
    EXPECT_EQ(audit[1].newValues, std::nullopt);
}

TEST_F(AttachmentStorageTest, RemoveRefusesWhatTheSessionCannotSee)
{
    // Three rows set up the cases: one live file of this establishment, one of the annex, and one
    // already removed.
    const Attachment mine = m_service->add(m_session, png(100), QStringLiteral("wo-1"), workOrder, QStringLiteral("a.png"), workshopCreate);
    const AppSession annex = otherEstablishmentSession();
    const Attachment annexFile = m_service->add(annex, png(100), QStringLiteral("wo-9"), workOrder, QStringLiteral("b.png"), workshopCreate);
    const Attachment removed = m_service->add(m_session, png(100), QStringLiteral("wo-1"), workOrder, QStringLiteral("c.png"), workshopCreate);
    m_service->remove(m_session, removed.id, workshopCreate);

    const QString notFound = QStringLiteral("Pièce jointe introuvable.");
    // An unknown id, a file of another establishment, a file already removed and a null id all get
    // the same answer, so the caller cannot tell them apart. Removing twice is thus refused and
    // leaves the first removal time as it was.
    for (const QString& id : { newId(), annexFile.id, removed.id, QString() }) {
        SCOPED_TRACE(id.toStdString());
        expectRefused<BusinessException>([&] { m_service->remove(m_session, id, workshopCreate); }, notFound);
    }
    expectRefused<PermissionDeniedException>(
        [&] { m_service->remove(sessionWithout(workshopCreate), mine.id, workshopCreate); },
        QStringLiteral("Action non autorisée (workshop.create)."));
    // The right is checked before the row is looked up.
    expectRefused<PermissionDeniedException>(
        [&] { m_service->remove(sessionWithout(workshopCreate), newId(), workshopCreate); },
        QStringLiteral("Action non autorisée (workshop.create)."));
    // After all the refusals, the session's own file is still live.
    EXPECT_EQ(m_database->attachments().findById(mine.id)->deletedAt, std::nullopt);
}

TEST_F(AttachmentStorageTest, WatchedListHoldsTheRecordsLiveFilesOldestFirst)
{
    // Written out of order, so the list's order cannot come from insertion.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // Writes straight to the table because the service stamps its own time, and this test has to
    // choose it.
    auto insertAt = [&](const QString& name, const QDateTime& at, const QString& entityType, const QString& entityId,
                        const AppSession& session) {
        AttachmentsCompanion values = AttachmentsCompanion::insert(newId(), session.establishment.id, entityType, entityId,
                                                                   name, QStringLiteral("image/png"), 10, png(10), session.user.id);
        values.createdAt = at;
        values.updatedAt = at;
        return m_database->attachments().insertReturning(values);
    };
    const AppSession annex = otherEstablishmentSession();
    const Attachment second = insertAt(QStringLiteral("second"), base.addSecs(3600), workOrder, QStringLiteral("wo-1"), m_session);
    // Inserted after "second" but dated an hour earlier, and owned by the annex, so it tests both
    // the order and the absence of a filter on the establishment.
    const Attachment first = insertAt(QStringLiteral("first"), base, workOrder, QStringLiteral("wo-1"), annex);
    insertAt(QStringLiteral("other record"), base, workOrder, QStringLiteral("wo-2"), m_session);
    insertAt(QStringLiteral("other kind"), base, QStringLiteral("pharmacy_prescription"), QStringLiteral("wo-1"), m_session);

    WatchedQuery* query = m_service->watch(workOrder, QStringLiteral("wo-1"), nullptr);
    // The query is created with a null parent, so this pointer owns it. As a local, it is
    // destroyed before the fixture and its database.
    std::unique_ptr<WatchedQuery> owner(query);
    auto names = [&] {
        QStringList result;
        for (const Attachment& row : AttachmentService::rowsOf(*query))
            result.append(row.fileName);
        return result;
    };
    // To be called right after a write. It counts on the rerun coming once the event loop turns:
    // if the query ran again inside the write itself, the count read here would already include
    // that run and the wait would time out.
    auto waitForRerun = [&] {
        const int runs = query->runs();
        return waitUntil([&] { return query->runs() > runs; }, std::chrono::seconds(2));
    };
    // Every establishment's files are listed.
    EXPECT_EQ(names(), QStringList({ QStringLiteral("first"), QStringLiteral("second") }));
    EXPECT_EQ(AttachmentService::rowsOf(*query).front(), first);

    // A file added through the service must reach the list without a new watch, and come last as
    // the most recent.
    const Attachment added = m_service->add(m_session, pdf(10), QStringLiteral("wo-1"), workOrder, QStringLiteral("third"), workshopCreate);
    ASSERT_TRUE(waitForRerun());
    EXPECT_EQ(names(), QStringList({ QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third") }));
    EXPECT_EQ(AttachmentService::rowsOf(*query).back(), added);

    m_service->remove(m_session, second.id, workshopCreate);
    ASSERT_TRUE(waitForRerun());
    EXPECT_EQ(names(), QStringList({ QStringLiteral("first"), QStringLiteral("third") }));
    // Gone from the list, not from the table.
    const std::optional<Attachment> kept = m_database->attachments().findById(second.id);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->data, second.data);
    EXPECT_EQ(kept->version, 1);

    // An add undone inside its transaction (its audit entry refused) announces nothing.
    m_database->customStatement(QStringLiteral(
        "CREATE TEMP TRIGGER refuse_audit BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'audit refusé'); END"));
    // Lets any rerun still under way finish, so that the count read next is settled.
    QTest::qWait(50);
    const int runs = query->runs();
    EXPECT_THROW(m_service->add(m_session, pdf(10), QStringLiteral("wo-1"), workOrder, QStringLiteral("x"), workshopCreate),
                 DatabaseError);
    // Gives an unwanted rerun time to happen before the counts are compared; an immediate check
    // could pass too early.
    QTest::qWait(50);
    EXPECT_EQ(query->runs(), runs);
    EXPECT_EQ(names(), QStringList({ QStringLiteral("first"), QStringLiteral("third") }));
}

TEST_F(AttachmentStorageTest, DatabaseRefusesToDeleteOrAlterAStoredFile)
{
    const Attachment row = m_service->add(m_session, png(100), QStringLiteral("wo-1"), workOrder, QStringLiteral("a.png"), workshopCreate);

    struct Case {
        const char* sql;
        QString message;
    };
    const QString noDelete = QStringLiteral("Une pièce jointe ne peut pas être supprimée : retirez-la.");
    const QString immutable = QStringLiteral("Le contenu d'une pièce jointe ne se modifie pas.");
    // Setting data to itself changes nothing and is still refused, so the rule goes by the column
    // written and not by its value. The two entity columns are fixed as well, which means a file
    // cannot be moved to another record. The condition with OR 1 matches every row, not just the
    // one named.
    const std::vector<Case> cases {
        { "DELETE FROM attachments WHERE id = ?", noDelete },
        { "DELETE FROM attachments WHERE id = ? OR 1", noDelete },
        { "UPDATE attachments SET data = x'00' WHERE id = ?", immutable },
        { "UPDATE attachments SET data = data WHERE id = ?", immutable },
        { "UPDATE attachments SET entity_type = 'pharmacy_prescription' WHERE id = ?", immutable },
        { "UPDATE attachments SET entity_id = 'wo-2' WHERE id = ?", immutable },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            m_database->customStatement(QString::fromUtf8(c.sql), { row.id });
            ADD_FAILURE() << "the statement was accepted";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // Checked after each statement, so a change that slipped through is tied to the statement
        // that made it.
        EXPECT_EQ(storedAttachments(), std::vector<Attachment> { row });
    }

    // The name, the caption and the removal mark stay writable.
    EXPECT_EQ(m_database->customStatement(QStringLiteral("UPDATE attachments SET file_name = 'b.png', caption = 'rayure' WHERE id = ?"),
                                          { row.id }),
              1);
}

} // namespace
