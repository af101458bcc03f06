// The dictionary generator fails the build on entries `tr` could not use safely, naming the line.

#include "support/temp_folder_test.h"

#include <QFile>
#include <QProcess>

#include <cctype>

namespace {

// `output` stays empty both when the generator wrote no file and when it wrote an empty one, so a
// test that needs real output must look for expected text in it.
struct GeneratorRun {
    int exitCode = -1;
    QString errors;
    QString output;
};

class DictionaryGeneratorTest : public TempFolderTest
{
protected:
    // Runs the real generator as a child process on a dictionary held in the test's folder. The
    // parameter is raw bytes and the file is opened without text mode, so a stray 0xE9 or a `\r\n`
    // reaches the generator exactly as the test wrote it.
    GeneratorRun generate(const QByteArray& dictionary)
    {
        QFile input(pathOf(QStringLiteral("dictionary.tsv")));
        EXPECT_TRUE(input.open(QIODevice::WriteOnly));
        input.write(dictionary);
        // Closing flushes Qt's write buffer; without it the child process could read a file that
        // is still short or empty.
        input.close();
        const QString outputPath = pathOf(QStringLiteral("entries.cpp"));

        QProcess generator;
        generator.start(QStringLiteral(OSTREL_DICTIONARY_GENERATOR), { input.fileName(), outputPath });
        // Returns false if the program could not start or ran past Qt's default time limit. The
        // exit code and error text read next mean something once the process has ended.
        EXPECT_TRUE(generator.waitForFinished());
        GeneratorRun run { generator.exitCode(), QString::fromUtf8(generator.readAllStandardError()), {} };
        QFile output(outputPath);
        // A file that does not open is no failure here, because a refused dictionary is expected
        // to leave none.
        if (output.open(QIODevice::ReadOnly))
            run.output = QString::fromUtf8(output.readAll());
        return run;
    }
};

// `why` becomes the test's name, so it must stay distinct from the others even after punctuation
// is replaced. `message` is matched as a fragment of the error output, which lets a case give just
// the start of a long message.
struct RefusedDictionary {
    const char* why;
    const char* content;
    const char* message;
};

class RefusedDictionaryTest : public DictionaryGeneratorTest, public ::testing::WithParamInterface<RefusedDictionary>
{
};

TEST_P(RefusedDictionaryTest, FailsNamingTheLine)
{
    // The conversion from `const char*` stops at the first zero byte, so a case cannot carry one
    // in its content.
    const GeneratorRun run = generate(QByteArray(GetParam().content));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(GetParam().message))) << run.errors.toStdString();
    EXPECT_TRUE(run.output.isEmpty()) << "no source is written for a refused dictionary";
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDictionaryTest, ::testing::Values(
    RefusedDictionary { "duplicate key", "Annuler\tCancel\nFermer\tClose\nAnnuler\tAbort\n",
                        "line 3: duplicate French text (first at line 1)" },
    RefusedDictionary { "lost placeholder", "Annuler\tCancel\nPoste {a}\tComputer\n",
                        "line 2: placeholders differ: French {a}, English none" },
    RefusedDictionary { "reordered placeholders", "{a} sur {b}\t{b} of {a}\n",
                        "line 1: placeholders differ: French {a} {b}, English {b} {a}" },
    RefusedDictionary { "renamed placeholder", "Journal : {path}\tLog: {file}\n", "line 1: placeholders differ" },
    RefusedDictionary { "placeholder added", "Total\tTotal {a}\n", "line 1: placeholders differ" },
    RefusedDictionary { "unknown escape", "Dossier C:\\Données\tFolder\n", "line 1: unknown escape" },
    RefusedDictionary { "no tab", "Annuler Cancel\n", "line 1: no tab" },
    RefusedDictionary { "three tabs", "Annuler\tCancel\tcash\tAbort\n", "line 1: more than two tabs" },
    RefusedDictionary { "context not a name", "Entrée\tIn\tstock list\n", "line 1: a context is a name of letters only" },
    RefusedDictionary { "empty context", "Entrée\tIn\t\n", "line 1: a context is a name of letters only" },
    RefusedDictionary { "duplicate in one context", "Entrée\tIn\tstock\nEntrée\tReceipt\tstock\n",
                        "line 2: duplicate French text (first at line 1): \"Entrée\" in the context stock" },
    RefusedDictionary { "empty line", "Annuler\tCancel\n\nFermer\tClose\n", "line 2: empty line" },
    RefusedDictionary { "empty English text", "Annuler\t\n", "line 1: empty French or English text" },
    RefusedDictionary { "invalid UTF-8", "Annul\xe9\tCancel\n", "line 1: invalid UTF-8" }),
    [](const ::testing::TestParamInfo<RefusedDictionary>& info) {
        // GoogleTest accepts letters, digits and underscores in a parameter name: "invalid UTF-8"
        // becomes "invalid_UTF_8".
        std::string name = info.param.why;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(DictionaryGeneratorTest, TakesOneEntryPerContextBesideThePlainOne)
{
    const GeneratorRun run = generate(QByteArrayLiteral("Entrée\tCash in\nEntrée\tIn\tstock\nEntrée\tReceipt\tregister\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The expected text spans two lines, so the generator's line break and indentation are part of
    // the check. A plain entry carries a context of length 0, where the stock and register entries
    // carry their name.
    EXPECT_TRUE(run.output.contains(QStringLiteral(R"(QStringView(u"Cash in", 7),
      QStringView(u"", 0) })")));
    EXPECT_TRUE(run.output.contains(QStringLiteral(R"(QStringView(u"Receipt", 7),
      QStringView(u"register", 8) })")));
}

TEST_F(DictionaryGeneratorTest, WritesEscapesAndNonAsciiAsPortableLiterals)
{
    const GeneratorRun run = generate(QByteArrayLiteral(
        "Attendu : {a}\\nÉcart\tExpected: {a}\\nDifference\r\n"
        "Documents\\\\OStrel « {b} »\tDocuments\\\\OStrel “{b}”\n"
        "{x} and {y}\t{x} and {y}\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral(R"(QStringView(u"Attendu : {a}\n\u00c9cart", 19))")));
    EXPECT_TRUE(run.output.contains(QStringLiteral(R"(QStringView(u"Documents\\OStrel \u00ab {b} \u00bb", 24))")));
    EXPECT_TRUE(run.output.contains(QStringLiteral(R"(QStringView(u"Documents\\OStrel \u201c{b}\u201d", 22))")));
}

} // namespace
