// Every French literal the sources pass to `tr` has its English entry, so no screen, notice or
// message stays French in English mode by oversight.

#include "core/constants/activities.h"
#include "core/i18n/dictionary.h"
#include "modules/modules.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// The text of a C++ string literal's body: the escapes the sources use (\" \\ \n \t) undone.
QString unescaped(const QString& body)
{
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] != QLatin1Char('\\') || i + 1 == body.size()) {
            text += body[i];
            continue;
        }
        const QChar next = body[++i];
        text += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next == QLatin1Char('t') ? QChar(QLatin1Char('\t')) : next;
    }
    return text;
}

} // namespace

TEST(SourceTexts, EveryLiteralPassedToTrHasAnEnglishEntry)
{
    QSet<QString> keys;
    for (const DictionaryEntry& entry : dictionaryEntries())
        keys.insert(entry.french.toString());

    // tr(QStringLiteral("…" "…"), …) and ::tr(…): adjacent literals are joined as the compiler does.
    const QRegularExpression call(QStringLiteral(R"re((?<![A-Za-z_])(?:::)?tr\(\s*QStringLiteral\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re"));
    const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QStringList missing;
    int seen = 0;
    QDirIterator files(QStringLiteral(OSTREL_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString source = QString::fromUtf8(file.readAll());
        for (auto calls = call.globalMatch(source); calls.hasNext();) {
            QString text;
            for (auto parts = literal.globalMatch(calls.next().captured(1)); parts.hasNext();)
                text += unescaped(parts.next().captured(1));
            ++seen;
            if (!keys.contains(text))
                missing << QStringLiteral("%1: %2").arg(QFileInfo(file.fileName()).fileName(), text);
        }
    }
    EXPECT_GT(seen, 150);  // the scan found the calls at all
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(SourceTexts, TheCatalogueTextsShownThroughTrHaveEnglishEntries)
{
    QSet<QString> keys;
    for (const DictionaryEntry& entry : dictionaryEntries())
        keys.insert(entry.french.toString());

    QStringList texts;
    const ModuleRegistry registry = buildModuleRegistry();
    for (const ModulePointer& module : registry.all()) {
        texts << module->name() << module->description();
        for (const NavigationItem& item : module->effectiveNavigation())
            texts << item.label;
    }
    for (const auto& activity : activityDefinitions())
        texts << activity.name << activity.description;
    QStringList missing;
    for (const QString& text : texts) {
        if (!keys.contains(text))
            missing << text;
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}
