#pragma once

// What every PDF of the application is drawn with: the Roboto regular and bold TrueType fonts, the
// organisation's logo and its name, plus the two date formats shared by documents, exports and
// tickets. Assets are loaded for each document and dropped with it.
//
// The fonts are read at run time from the application's assets folder when it has them, else from
// the system's Roboto package (Debian's fonts-roboto-unhinted); each font file is read and
// registered with QFontDatabase once per process. When no Roboto file is found the documents fall back to the platform's general
// sans-serif font, with one warning in the log naming the folders searched: a document is still
// produced, in another typeface. A font file that exists but cannot be read or is no font is a
// failure (FileSystemError).

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <optional>

class AppDatabase;

struct PdfFonts {
    // The TrueType files; empty when the fallback font is used.
    QByteArray regularFont;
    QByteArray boldFont;
    // The logo image (PNG or JPEG) as stored; absent when the organisation has none.
    std::optional<QByteArray> logo;
    std::optional<QString> organizationName;
    // The registered families the two fonts are drawn with (the fallback family when missing).
    QString regularFamily;
    QString boldFamily;

    // The regular or bold font at `pointSize` points.
    QFont font(qreal pointSize, bool bold = false) const;
};

// The organisation's logo bytes: the Base64 value of the installation-wide "organization_logo"
// setting. Absent when the setting is missing, empty or not valid Base64.
std::optional<QByteArray> readOrganizationLogo(AppDatabase& database);

// The fonts (see above), the given logo and the organisation name as passed.
PdfFonts loadPdfAssets(std::optional<QByteArray> logo, std::optional<QString> organizationName);
// The same with the logo read from the database.
PdfFonts loadPdfAssets(AppDatabase& database, std::optional<QString> organizationName);

struct PdfLogo {
    QImage image;
    QSizeF size; // in points, inside the requested box, proportions kept
};

// The logo scaled to the largest size that fits a box of maxWidth × maxHeight points, proportions
// kept, drawn from the box's top left. Nothing when there is no logo or its bytes are
// not an image.
std::optional<PdfLogo> pdfLogo(const PdfFonts& assets, qreal maxWidth = 150, qreal maxHeight = 56);

// "dd/MM/yyyy HH:mm" and "dd/MM/yyyy" in the locale of the interface language at the time of the
// call ("en_US" in English, else "fr_FR").
QString formatStamp(const QDateTime& moment);
QString formatDay(const QDate& day);
