// Typed recipient lists and the address check shared with the sender address.

#include "support/refusals.h"

#include "core/errors/failures.h"
#include "features/email/domain/recipients.h"

#include <gtest/gtest.h>

namespace {

TEST(RecipientsTest, SplitsAtEveryRunOfSeparatorsKeepingOrderAndDuplicates)
{
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        { "a@exemple.test; b@exemple.test,c@exemple.test  d@exemple.test",
          { "a@exemple.test", "b@exemple.test", "c@exemple.test", "d@exemple.test" } },
        { "  a@exemple.test  ", { "a@exemple.test" } },
        { ",;a@exemple.test;;, ,b@exemple.test;", { "a@exemple.test", "b@exemple.test" } },
        { "a@exemple.test\nb@exemple.test\r\n\tc@exemple.test", { "a@exemple.test", "b@exemple.test", "c@exemple.test" } },
        // No-break and other Unicode spaces separate too.
        { "a@exemple.test\u00A0b@exemple.test\u2009c@exemple.test", { "a@exemple.test", "b@exemple.test", "c@exemple.test" } },
        { "a@exemple.test a@exemple.test", { "a@exemple.test", "a@exemple.test" } },
        { "prénom.nom@société.test", { "prénom.nom@société.test" } },
        { "a+rapports@sous.domaine.exemple.test", { "a+rapports@sous.domaine.exemple.test" } },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(parseRecipients(QString::fromUtf8(testCase.text)), testCase.expected) << testCase.text;
}

TEST(RecipientsTest, RefusalsNameWhatIsWrong)
{
    // Text made of separators alone is treated like empty text. Otherwise all bad entries are
    // listed in one message, in typed order and without the good ones. The message ends in a full
    // stop of its own, hence the two dots after "a@exemple.".
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        { "", "Indiquez au moins un destinataire." },
        { " ,; \t;,\n ", "Indiquez au moins un destinataire." },
        { "a@exemple, b@exemple.test; c.exemple.test",
          "Adresse e-mail invalide : a@exemple, c.exemple.test." },
        { "@exemple.test", "Adresse e-mail invalide : @exemple.test." },
        { "a@.test", "Adresse e-mail invalide : a@.test." },
        { "a@exemple.", "Adresse e-mail invalide : a@exemple.." },
        { "a@b@exemple.test", "Adresse e-mail invalide : a@b@exemple.test." },
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { parseRecipients(QString::fromUtf8(testCase.text)); }),
                  QString::fromUtf8(testCase.message))
            << testCase.text;
    }
}

// Exactly one @ is needed, with text before it and a dot with text on both sides after it.
// Separators are refused inside an address, so a sender field cannot hold two. The case with a
// final line feed matters for a regular expression: in PCRE a plain $ also matches just before a
// last newline and would let it pass.
TEST(RecipientsTest, AddressMustMatchWhole)
{
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        { "a@b.c", true },
        { "a.b@c.d.e", true },
        { "a@b", false },
        { "a@b.", false },
        { "@b.c", false },
        { "a@@b.c", false },
        { "a b@c.d", false },
        { "a@c.d ", false },
        { "a@c.d\n", false },
        { "a,b@c.d", false },
        { "a;b@c.d", false },
        { "", false },
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(isEmailAddress(QString::fromUtf8(testCase.address)), testCase.valid) << testCase.address;
}

} // namespace
