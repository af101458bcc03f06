// The A4 sheet of tag labels, read back by poppler's own tools, and the Code 128 it draws.

#include "shared/printing/print_labels.h"

#include "support/temp_folder_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Writes the generated PDF into the temporary folder and questions it through outside command-line
// tools, so the assertions judge what a PDF reader finds and not the bytes produced. The path
// returned by write is what run and pageTexts hand to those tools.
class TagLabelsPdfTest : public TempFolderTest
{
protected:
    // The local QFile is flushed and closed by its destructor when the method returns, so a tool
    // started afterwards reads a complete file. The name is fixed: a second call in the same test
    // would overwrite the first PDF.
    QString write(const QByteArray& pdf)
    {
        const QString path = pathOf(QStringLiteral("labels.pdf"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pdf);
        return path;
    }

    // The tool's standard output; fails the test when it does not run cleanly.
    static QString run(const QString& tool, const QStringList& arguments)
    {
        // A missing tool counts as a failure, not as a skipped test. The empty text returned lets
        // the caller run on to its own expectations.
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            ADD_FAILURE() << tool.toStdString() << " is missing (Debian package poppler-utils)";
            return {};
        }
        QProcess process;
        process.start(tool, arguments);
        // The wait comes first because the exit code has no meaning, and the output may be
        // partial, until the process has ended.
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    // Gives the tool the same number as first and last page, so entry n - 1 of the list holds the
    // text of page n alone. The closing "-" sends the text to standard output, where run collects
    // it.
    static QStringList pageTexts(const QString& path, int pages)
    {
        QStringList texts;
        for (int page = 1; page <= pages; ++page)
            texts << run(QStringLiteral("pdftotext"), { QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                         QString::number(page), path, QStringLiteral("-") });
        return texts;
    }
};

TEST_F(TagLabelsPdfTest, twenty_five_labels_fill_one_page_and_start_a_second)
{
    // Code, name and price all carry the label's number, the code padded to three digits (7 gives
    // CODE007), so the loop below can tell which label landed on which page.
    QList<TagLabel> labels;
    for (int i = 1; i <= 25; ++i)
        labels << TagLabel { QStringLiteral("CODE%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Produit n°%1").arg(i),
                             { QStringLiteral("%1 500 FCFA").arg(i), QStringLiteral("Boutique Élégance") } };
    const QString path = write(tagLabelsPdf(labels, QStringLiteral("Étiquettes de prix")));

    const QString info = run(QStringLiteral("pdfinfo"), { path });
    // The word boundary stops a count such as 20 from passing for 2.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Étiquettes de prix")));
    EXPECT_TRUE(info.contains(QStringLiteral("OStrel — Brevane Soft (BVT)")));
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();

    const QStringList pages = pageTexts(path, 2);
    for (int i = 1; i <= 25; ++i) {
        const QString& page = pages.at(i <= 24 ? 0 : 1);
        // The line break closes the number: without it "Produit n°2" would also be found inside
        // "Produit n°20".
        EXPECT_TRUE(page.contains(QStringLiteral("Produit n°%1\n").arg(i))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("%1 500 FCFA").arg(i))) << i;
        EXPECT_TRUE(page.contains(QStringLiteral("CODE%1").arg(i, 3, 10, QLatin1Char('0')))) << i;
    }
    // Label 24 is the last of the first page, so finding it here would mean a split in the wrong
    // place or a label printed twice.
    EXPECT_FALSE(pages.at(1).contains(QStringLiteral("Produit n°24\n")));

    run(QStringLiteral("pdftoppm"), { QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), path,
                                      pathOf(QStringLiteral("page")) });
    EXPECT_EQ(QDir(m_folder.path()).entryList({ QStringLiteral("page*.png") }).size(), 2);
}

TEST_F(TagLabelsPdfTest, an_empty_list_gives_one_page_saying_so)
{
    const QString path = write(tagLabelsPdf({}, QStringLiteral("Étiquettes")));
    EXPECT_TRUE(run(QStringLiteral("pdfinfo"), { path }).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\b"))));
    EXPECT_TRUE(pageTexts(path, 1).first().contains(QStringLiteral("Aucune étiquette.")));
}

TEST(Code128ModulesTest, start_data_check_and_stop_symbols)
{
    // "A1": start B (104), A (33) and 1 (17); check (104 + 33 + 2 × 17) mod 103 = 68; stop.
    const QList<int> expected = { 2, 1, 1, 2, 1, 4,   1, 1, 1, 3, 2, 3,   1, 2, 3, 2, 2, 1,
                                  1, 4, 1, 2, 2, 1,   2, 3, 3, 1, 1, 1, 2 };
    // The list alternates bar and space widths, six per symbol and seven for the stop. The
    // accented letter is left out, so "éA1" encodes like "A1"; when nothing is left to encode, the
    // result is empty and not a bare start and stop.
    EXPECT_EQ(code128Modules(QStringLiteral("éA1")), expected);
    EXPECT_TRUE(code128Modules(QStringLiteral("éè")).isEmpty());
    // 11 modules per symbol and 13 for the stop.
    EXPECT_EQ(std::accumulate(expected.begin(), expected.end(), 0), 11 * 4 + 13);
}

} // namespace
