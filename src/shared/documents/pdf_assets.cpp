/*
 * Finds and loads the fonts, logo and organisation name that a PDF is drawn with, and formats its
 * dates. A font name is turned into candidate paths, the first existing file is read, and its
 * bytes are registered with Qt to obtain the family name used for drawing. Two process-wide
 * caches, each behind its own mutex, avoid repeated work: one maps a path to its loaded font, the
 * other maps a content digest to its family. A missing font leads to a fallback family, whereas an
 * unreadable one throws.
 */
#include "shared/documents/pdf_assets.h"

#include "core/database/app_settings.h"
#include "core/errors/file_system_error.h"
#include "core/i18n/app_language.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <mutex>

namespace {

// The file of a font: the application's own assets first (beside the executable or its data
// folder), then the system's Roboto package in its current and its older layout.
QStringList candidatePaths(const QString& fileName)
{
    // The order is the priority, because locateFont stops at the first existing file.
    QStringList paths;
    const QString applicationFolder = QCoreApplication::applicationDirPath();
    // Qt gives an empty folder when no application object exists; without this test the paths
    // would start at the root, as in "/assets/fonts/".
    if (!applicationFolder.isEmpty()) {
        paths << applicationFolder + QStringLiteral("/assets/fonts/") + fileName
              << applicationFolder + QStringLiteral("/data/assets/fonts/") + fileName;
    }
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        paths << folder + QStringLiteral("/fonts/truetype/roboto/unhinted/RobotoTTF/") + fileName
              << folder + QStringLiteral("/fonts/truetype/roboto/unhinted/") + fileName;
    }
    return paths;
}

std::optional<QString> locateFont(const QString& fileName)
{
    for (const QString& path : candidatePaths(fileName)) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

QByteArray readFontFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError(QStringLiteral("Impossible de lire la police « %1 » : %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()),
                              path);
    return file.readAll();
}

// Registers each distinct font once per process (QFontDatabase would otherwise keep a copy per
// document) and gives its family.
QString registeredFamily(const QByteArray& bytes, const QString& path)
{
    static std::mutex mutex;
    static QHash<QByteArray, QString> families;
    // The key is the content, so the same font found under two paths is registered once. Hashing
    // is done before the lock to keep the locked part short.
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    // Held through both lookup and registration, so two threads bringing the same bytes cannot
    // both register them.
    const std::lock_guard lock(mutex);
    if (const auto found = families.constFind(digest); found != families.cend())
        return *found;
    // Qt returns -1 for data it cannot load, and asking for families is then pointless; both
    // failures end in the empty list tested below.
    const int id = QFontDatabase::addApplicationFontFromData(bytes);
    const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty())
        throw FileSystemError(
            QStringLiteral("Le fichier « %1 » n'est pas une police TrueType lisible.").arg(QDir::toNativeSeparators(path)),
            path);
    families.insert(digest, names.first());
    return names.first();
}

struct LoadedFont {
    QByteArray bytes;
    QString family;
};

// The font file at `path`, read and registered on its first use in the process: every document
// uses the same two files. A file that fails is not kept, so it fails again next time.
LoadedFont loadedFont(const QString& path)
{
    static std::mutex mutex;
    static QHash<QString, LoadedFont> fonts;
    {
        // The lock is released before the file is read, so two threads may load the same path at
        // first use. The later insert merely replaces an equal entry, and registeredFamily still
        // registers the bytes once.
        const std::lock_guard lock(mutex);
        if (const auto found = fonts.constFind(path); found != fonts.cend())
            return *found;
    }
    LoadedFont font;
    font.bytes = readFontFile(path);
    font.family = registeredFamily(font.bytes, path);
    const std::lock_guard lock(mutex);
    fonts.insert(path, font);
    return font;
}

QString fallbackFamily()
{
    static std::once_flag warned;
    const QString family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // The warning is written at the first fallback only, while the family is looked up again on
    // each call.
    std::call_once(warned, [&family] {
        qWarning().noquote() << QStringLiteral("Roboto introuvable (cherché dans : %1) ; les documents PDF utilisent la police « %2 ».")
                                    .arg(candidatePaths(QStringLiteral("Roboto-Regular.ttf")).join(QStringLiteral(", ")), family);
    });
    return family;
}

} // namespace

QFont PdfFonts::font(qreal pointSize, bool bold) const
{
    QFont result(bold ? boldFamily : regularFamily);
    result.setPointSizeF(pointSize);
    // Needed even with a bold family: when the bold file is missing, boldFamily equals
    // regularFamily and this flag alone asks Qt for a bold face.
    result.setBold(bold);
    result.setKerning(true);
    return result;
}

std::optional<QByteArray> readOrganizationLogo(AppDatabase& database)
{
    const std::optional<QString> stored = AppSettings(database).read(QStringLiteral("organization_logo"));
    if (!stored || stored->trimmed().isEmpty())
        return std::nullopt;
    // One invalid character rejects the whole value instead of being skipped, hence the trimming
    // first: a trailing line break would otherwise lose the logo.
    const auto decoded = QByteArray::fromBase64Encoding(stored->trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

PdfFonts loadPdfAssets(std::optional<QByteArray> logo, std::optional<QString> organizationName)
{
    PdfFonts assets;
    assets.logo = std::move(logo);
    assets.organizationName = std::move(organizationName);
    const std::optional<QString> regularPath = locateFont(QStringLiteral("Roboto-Regular.ttf"));
    const std::optional<QString> boldPath = locateFont(QStringLiteral("Roboto-Bold.ttf"));
    if (regularPath) {
        LoadedFont regular = loadedFont(*regularPath);
        assets.regularFont = std::move(regular.bytes);
        assets.regularFamily = std::move(regular.family);
    } else {
        assets.regularFamily = fallbackFamily();
    }
    if (boldPath) {
        LoadedFont bold = loadedFont(*boldPath);
        assets.boldFont = std::move(bold.bytes);
        assets.boldFamily = std::move(bold.family);
    } else {
        // Relies on the regular family being settled above. The two fonts are resolved separately,
        // so a missing regular file with a bold one present gives fallback text beside Roboto
        // headings.
        assets.boldFamily = assets.regularFamily;
    }
    return assets;
}

PdfFonts loadPdfAssets(AppDatabase& database, std::optional<QString> organizationName)
{
    return loadPdfAssets(readOrganizationLogo(database), std::move(organizationName));
}

std::optional<PdfLogo> pdfLogo(const PdfFonts& assets, qreal maxWidth, qreal maxHeight)
{
    if (!assets.logo || maxWidth <= 0 || maxHeight <= 0)
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(*assets.logo) || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // The smaller ratio keeps both sides inside the box: a 300 × 100 image in 150 × 56 gives
    // min(0.5, 0.56) = 0.5, so 150 × 50. Small images are enlarged too: 50 × 28 becomes 100 × 56.
    // The pixels stay untouched; only the drawn size changes.
    const qreal scale = std::min(maxWidth / image.width(), maxHeight / image.height());
    return PdfLogo { image, QSizeF(image.width() * scale, image.height() * scale) };
}

QString formatStamp(const QDateTime& moment)
{
    // The pattern fixes the day-first order in both languages: 5 March 2024 at 14:07 gives
    // "05/03/2024 14:07".
    return QLocale(I18n::localeName()).toString(moment, QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString formatDay(const QDate& day)
{
    return QLocale(I18n::localeName()).toString(day, QStringLiteral("dd/MM/yyyy"));
}
