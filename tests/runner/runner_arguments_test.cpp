// The arguments the application receives from the process's command line.

#include "runner/runner_arguments.h"

#include <gtest/gtest.h>

TEST(RunnerArgumentsTest, TheProgramsPathIsDroppedAndEachArgumentKeptInOrderOrEmptied)
{
    // Each string holds one UTF-16 unit, invalid alone. Together they give 0x10000 + (0x3D << 10)
    // + 0x200 = 0x1F600.
    const QString high(QChar(0xD83D));
    const QString low(QChar(0xDE00));
    const QString smile = high + low;  // U+1F600, a valid pair
    // The limit counts UTF-16 units, not characters. With maxArgumentLength - 1 letters before the
    // smile, the cut falls between its two halves and leaves a lone high surrogate, so the
    // expected result is empty rather than shortened.
    const QString longest(maxArgumentLength, u'a');
    const struct {
        const char* what;
        QStringList process;
        QStringList expected;
    } cases[] = {
        { "nothing but the program", { QStringLiteral("C:/OStrel/ostrel.exe") }, {} },
        { "no list at all", {}, {} },
        { "in order, accents intact",
          { QStringLiteral("ostrel"), QStringLiteral("--boutique"), QStringLiteral("Épicerie Noël"), QStringLiteral("") },
          { QStringLiteral("--boutique"), QStringLiteral("Épicerie Noël"), QStringLiteral("") } },
        { "a character beyond the basic plane", { QStringLiteral("ostrel"), smile }, { smile } },
        { "an unpaired high surrogate, in its place",
          { QStringLiteral("ostrel"), QStringLiteral("a"), QStringLiteral("x") + high, QStringLiteral("b") },
          { QStringLiteral("a"), QString(), QStringLiteral("b") } },
        { "an unpaired low surrogate", { QStringLiteral("ostrel"), low + QStringLiteral("x") }, { QString() } },
        { "two high surrogates", { QStringLiteral("ostrel"), high + high + low }, { QString() } },
        { "at the limit", { QStringLiteral("ostrel"), longest }, { longest } },
        { "beyond the limit, cut", { QStringLiteral("ostrel"), longest + QStringLiteral("bcd") }, { longest } },
        { "a pair cut by the limit", { QStringLiteral("ostrel"), QString(maxArgumentLength - 1, u'a') + smile }, { QString() } },
    };
    // An invalid argument becomes an empty string instead of disappearing, so later ones keep
    // their positions: "a", a broken "x", "b" gives "a", "", "b". EXPECT lets the remaining cases
    // run after a failure, and `what` names the one that failed.
    for (const auto& c : cases)
        EXPECT_EQ(applicationArguments(c.process), c.expected) << c.what;
}
