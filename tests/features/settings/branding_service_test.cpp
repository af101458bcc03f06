// The organisation's logo: what is accepted (by content, not by name), how it is stored and
// audited, and how a damaged stored value reads.

#include "support/fixtures/onboarding_test.h"
#include "support/refusals.h"

#include "features/settings/data/branding_service.h"

#include "core/database/app_settings.h"
#include "core/errors/failures.h"

#include <QBuffer>
#include <QImage>

namespace {

// Sets, reads and removes an organisation's logo in a database prepared by the setup wizard. The
// images are encoded in memory by Qt, so the tests need no sample files, and zero bytes appended
// to a valid one bring it to an exact size. After an operation the tests look at the stored
// setting and at the audit log, since a refusal must leave both untouched.
QByteArray encoded(const char* format)
{
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

class BrandingTest : public OnboardingTest
{
protected:
    void SetUp() override
    {
        OnboardingTest::SetUp();
        // The session comes from the setup's own result, so the logo belongs to an organisation
        // that exists in this database.
        m_session = sessionFor(setupService().setup(wizardRequest()));
        m_service.emplace(*m_database);
    }

    // Turns each logo audit row into one string: action, entity type, id, new values. The
    // organisation's id changes from run to run, so it is shown as "org"; an id of anything else
    // appears as it is and fails the comparison.
    QStringList audited()
    {
        QStringList entries;
        for (const SqlRow& row : m_database->customSelect(
                 QStringLiteral("SELECT action, entity_type, entity_id, coalesce(new_values, '') FROM audit_logs "
                                "WHERE action LIKE 'logo_%' ORDER BY rowid")))
            entries << QStringLiteral("%1 %2 %3 %4").arg(row.at(0).toString(), row.at(1).toString(),
                                                         row.at(2).toString() == m_session.organization.id
                                                             ? QStringLiteral("org")
                                                             : row.at(2).toString(),
                                                         row.at(3).toString());
        // A removal has no new values, which leaves a space at the end of its string; it is cut
        // here so that the expected text can end with "org".
        return entries.replaceInStrings(QRegularExpression(QStringLiteral(" $")), QString());
    }

    AppSession m_session;
    std::optional<BrandingService> m_service;
};

TEST_F(BrandingTest, RefusesWhatIsNotASmallPngOrJpegAndWritesNothing)
{
    const QByteArray png = encoded("PNG");
    QByteArray tooBig = png;
    // Brings the file to one byte over the limit. It still begins with a valid PNG, so its size is
    // what gets it refused.
    tooBig.append(QByteArray(BrandingService::maxLogoBytes + 1 - png.size(), '\0'));
    // The GIF is given its length of 14 because it contains zero bytes, at which a plain C string
    // would end. The 8 bytes cut from the PNG are just its signature, so a file that merely starts
    // like a PNG is refused as well.
    const struct {
        const char* name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty", QByteArray(), QStringLiteral("Le fichier est vide.")},
        {"over 1 MiB", tooBig, QStringLiteral("Le logo ne doit pas dépasser 1 Mo.")},
        {"gif", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), QStringLiteral("Le logo doit être une image PNG ou JPEG.")},
        {"png of 8 bytes", png.left(8), QStringLiteral("Le logo doit être une image PNG ou JPEG.")},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.name);
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->setLogo(m_session, refused.bytes); }),
                  refused.message);
    }
    // Checked once after the loop, so it covers all four refusals.
    EXPECT_FALSE(AppSettings(*m_database).read(QStringLiteral("organization_logo")));
    EXPECT_TRUE(audited().isEmpty());

    // The PNG used here is valid, so the missing right is what causes the refusal.
    AppSession viewer = m_session;
    viewer.permissions = {QStringLiteral("settings.view")};
    EXPECT_FALSE(businessRefusalOf<PermissionDeniedException>([&] { m_service->setLogo(viewer, png); }).isEmpty());
    EXPECT_FALSE(businessRefusalOf<PermissionDeniedException>([&] { m_service->removeLogo(viewer); }).isEmpty());
    EXPECT_TRUE(audited().isEmpty());
}

TEST_F(BrandingTest, StoresTheFileAsChosenAndAuditsItsFormatFromItsContent)
{
    // A JPEG whatever its file was called; exactly 1 MiB is still accepted.
    QByteArray jpeg = encoded("JPEG");
    ASSERT_EQ(BrandingService::imageFormat(jpeg), std::optional<QString>(QStringLiteral("jpeg")));
    m_service->setLogo(m_session, jpeg);
    EXPECT_EQ(m_service->logo(), std::optional<QByteArray>(jpeg));
    // The setting holds the base64 text of the file's exact bytes. The image is not encoded again,
    // which is why logo() can be compared byte for byte.
    EXPECT_EQ(AppSettings(*m_database).read(QStringLiteral("organization_logo")),
              std::optional<QString>(QString::fromLatin1(jpeg.toBase64())));

    QByteArray largest = encoded("PNG");
    // Fills up to the limit exactly, the accepted neighbour of the refused file that is one byte
    // longer. The zeros after the image do not stop it from being recognised as a PNG.
    largest.append(QByteArray(BrandingService::maxLogoBytes - largest.size(), '\0'));
    m_service->setLogo(m_session, largest);
    EXPECT_EQ(m_service->logo(), std::optional<QByteArray>(largest));

    m_service->removeLogo(m_session);
    EXPECT_FALSE(m_service->logo());
    m_service->removeLogo(m_session);  // nothing to remove: still audited
    // The JPEG's size depends on the encoder and is filled in, while the padded PNG has a known
    // size of 1048576, the limit itself.
    EXPECT_EQ(audited(), (QStringList {
                             QStringLiteral("logo_update organization org {\"format\":\"jpeg\",\"size\":%1}").arg(jpeg.size()),
                             QStringLiteral("logo_update organization org {\"format\":\"png\",\"size\":1048576}"),
                             QStringLiteral("logo_remove organization org"),
                             QStringLiteral("logo_remove organization org"),
                         }));
}

// The values are written through AppSettings, past the service, because setLogo stores base64. The
// second one contains spaces and a "!", which base64 does not use. Reading must give no logo
// instead of throwing.
TEST_F(BrandingTest, ADamagedStoredValueReadsAsNoLogo)
{
    for (const QString& value : {QString(), QStringLiteral("pas du base64 !")}) {
        AppSettings(*m_database).write(QStringLiteral("organization_logo"), value);
        EXPECT_FALSE(m_service->logo()) << value.toStdString();
    }
}

} // namespace
