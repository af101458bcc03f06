// Amounts in the session's currency, always written the French way.

#include "core/i18n/app_language.h"
#include "core/security/app_session.h"
#include "shared/widgets/session_money.h"

#include <gtest/gtest.h>

namespace {

// French grouping puts U+202F between thousands and U+00A0 before the symbol. Both print like a
// plain space, so naming them keeps a mix-up visible in the expected strings.
const QChar narrowSpace(0x202F);
const QChar noBreakSpace(0x00A0);

AppSession sessionIn(const QString& currencyCode)
{
    AppSession session;
    session.organization.currencyCode = currencyCode;
    return session;
}

// Sets the shared current language for one scope. The destructor goes back to French, not to the
// language found before, so nested guards would not restore the outer one.
class LanguageGuard
{
public:
    explicit LanguageGuard(AppLanguage language) { I18n::setCurrent(language); }
    ~LanguageGuard() { I18n::setCurrent(AppLanguage::fr); }
};

TEST(SessionMoneyTest, FrenchFormatInEveryLanguage)
{
    const AppSession euro = sessionIn(QStringLiteral("EUR"));
    const AppSession dollar = sessionIn(QStringLiteral("USD"));
    struct Case {
        const AppSession* session;
        qint64 minor;
        QString expected;
    };
    // Amounts are in minor units, scaled by the currency's decimals: 123456 is 1 234,56 in euros,
    // while 1234567 stays whole in FCFA, which has none. 5 cents checks the padding to 0,05, and
    // -500 that three digits get no separator.
    const std::vector<Case> cases = {
        { nullptr, 1234567, QStringLiteral("1") + narrowSpace + QStringLiteral("234") + narrowSpace
                                + QStringLiteral("567") + noBreakSpace + QStringLiteral("FCFA") },
        { nullptr, 0, QStringLiteral("0") + noBreakSpace + QStringLiteral("FCFA") },
        { nullptr, -500, QStringLiteral("-500") + noBreakSpace + QStringLiteral("FCFA") },
        { &euro, 123456, QStringLiteral("1") + narrowSpace + QStringLiteral("234,56") + noBreakSpace + QStringLiteral("€") },
        { &euro, 5, QStringLiteral("0,05") + noBreakSpace + QStringLiteral("€") },
        { &dollar, 199, QStringLiteral("1,99") + noBreakSpace + QStringLiteral("$") },
    };
    // The expected strings stay the same in both passes: the language must not change how money is
    // written.
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        const LanguageGuard guard(language);
        for (const Case& c : cases)
            EXPECT_EQ(formatMoney(c.session, c.minor), c.expected) << c.minor;
    }
}

TEST(SessionMoneyTest, CurrencyIsTheOrganisationsElseFrancsCfa)
{
    EXPECT_EQ(currentCurrency(nullptr), (Currency { QStringLiteral("XAF"), QStringLiteral("FCFA"), 0 }));
    const AppSession euro = sessionIn(QStringLiteral("EUR"));
    EXPECT_EQ(currentCurrency(&euro), (Currency { QStringLiteral("EUR"), QStringLiteral("€"), 2 }));
    const AppSession west = sessionIn(QStringLiteral("XOF"));
    // A second currency without decimals, reached through a session this time.
    EXPECT_EQ(currentCurrency(&west).decimals, 0);
}

} // namespace
