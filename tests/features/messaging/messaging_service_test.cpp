// Message templates: rendering, WhatsApp numbers and links, and how templates are stored.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "core/database/app_settings.h"
#include "core/errors/failures.h"
#include "core/security/app_session.h"
#include "features/messaging/messaging_service.h"

namespace {

// Placeholders are replaced first, then the spaces they leave are tidied. "Votre {detail} est prêt
// {inconnu} , merci" without values loses both names, the doubled space and the space before the
// comma. The space before ":" and "!" stays, as French spelling wants. {A}, {x1}, {é}, { client }
// and {} do not count as placeholders and come out unchanged. Values are not expanded again: a
// client called "{entreprise}" is printed as such.
TEST(RenderMessage, FillsPlaceholdersAndTidiesWhatEmptyValuesLeave)
{
    // Base set for the invoice cases; the variants below are copies that differ in one entry, so a
    // changed result can be traced to that entry.
    const MessageVariables invoice {
        { QStringLiteral("client"), QStringLiteral("Awa") },
        { QStringLiteral("entreprise"), QStringLiteral("Boutique Awa") },
        { QStringLiteral("numero"), QStringLiteral("FAC-2026-P01-000042") },
        { QStringLiteral("date"), QStringLiteral("18/05/2026") },
        { QStringLiteral("montant"), QStringLiteral("12 500 FCFA") },
        { QStringLiteral("reste_txt"), QStringLiteral("") },
    };
    MessageVariables owing = invoice;
    // The value brings its own leading space and full stop. It can therefore follow "FCFA."
    // directly in the template, and an empty value leaves no gap behind.
    owing[QStringLiteral("reste_txt")] = QStringLiteral(" Reste à payer : 2 500 FCFA.");
    MessageVariables anonymous = invoice;
    // A missing key and, below, a key holding nullopt must render alike: "Bonjour, merci" with no
    // space left before the comma.
    anonymous.erase(QStringLiteral("client"));
    MessageVariables absent = invoice;
    absent[QStringLiteral("client")] = std::nullopt;

    // The wording comes from defaultTemplate itself, so a change to the default invoice text must
    // be carried into the four expected texts below.
    const QString invoiceTemplate = defaultTemplate(MessageKind::invoice);
    const struct {
        QString text;
        MessageVariables variables;
        QString expected;
    } cases[] = {
        { invoiceTemplate, invoice,
          QStringLiteral("Bonjour Awa, merci pour votre achat chez Boutique Awa. Facture FAC-2026-P01-000042 du "
                         "18/05/2026 : 12 500 FCFA. À bientôt !") },
        { invoiceTemplate, owing,
          QStringLiteral("Bonjour Awa, merci pour votre achat chez Boutique Awa. Facture FAC-2026-P01-000042 du "
                         "18/05/2026 : 12 500 FCFA. Reste à payer : 2 500 FCFA. À bientôt !") },
        { invoiceTemplate, anonymous,
          QStringLiteral("Bonjour, merci pour votre achat chez Boutique Awa. Facture FAC-2026-P01-000042 du 18/05/2026 "
                         ": 12 500 FCFA. À bientôt !") },
        { invoiceTemplate, absent,
          QStringLiteral("Bonjour, merci pour votre achat chez Boutique Awa. Facture FAC-2026-P01-000042 du 18/05/2026 "
                         ": 12 500 FCFA. À bientôt !") },
        { QStringLiteral("Code {A} {x1} {é} { client } {}: {client}"), invoice,
          QStringLiteral("Code {A} {x1} {é} { client } {}: Awa") },
        { QStringLiteral("Votre {detail} est prêt {inconnu} , merci"), {}, QStringLiteral("Votre est prêt, merci") },
        { QStringLiteral("  {client}  "), { { QStringLiteral("client"), QStringLiteral("{entreprise}") } },
          QStringLiteral("{entreprise}") },
        { QStringLiteral("Le {date}{heure_txt}."), { { QStringLiteral("date"), QStringLiteral("lun. 18 mai") },
                                                     { QStringLiteral("heure_txt"), QStringLiteral(" à 15:30") } },
          QStringLiteral("Le lun. 18 mai à 15:30.") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessagingService::render(c.text, c.variables), c.expected) << c.text.toStdString();
}

// Separators are dropped, then a leading 00, and a number of up to nine digits gets 237 in front.
// Ten digits are taken as complete, which is why 0690123456 stays as typed. The length is judged
// after the prefix: seven digits make ten and pass, while 123456 would make only nine and gives
// nullopt.
TEST(WhatsAppNumber, AddsCameroonToLocalNumbersAndKeepsOthers)
{
    const struct {
        const char* phone;
        std::optional<QString> expected;
    } cases[] = {
        { "6 90 12 34 56", QStringLiteral("237690123456") },
        { "+237 690 12 34 56", QStringLiteral("237690123456") },
        { "00237690123456", QStringLiteral("237690123456") },
        { "0690123456", QStringLiteral("0690123456") },
        { "+33 6 12 34 56 78", QStringLiteral("33612345678") },
        { "2 33 44 55", QStringLiteral("2372334455") },  // seven digits: 237 makes ten
        { "123456", std::nullopt },
        { "00", std::nullopt },
        { "", std::nullopt },
        { "pas de numéro", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessagingService::waNumber(QString::fromUtf8(c.phone)), c.expected) << c.phone;
}

// The number follows the waNumber rule. When it gives none, as for "12", the link keeps the text
// and simply has no number in its path. Characters that would end or split the query value (&, =,
// #, ?, /, +, %) must be escaped, or the message would be cut at the first of them. The marks
// -_.!~*'() stay readable.
TEST(WhatsAppLink, CarriesTheMessageAsOneEncodedValue)
{
    const struct {
        const char* phone;
        const char* message;
        const char* expected;
    } cases[] = {
        { "690123456", "Bonjour Awa", "https://wa.me/237690123456?text=Bonjour%20Awa" },
        { "690123456", "À bientôt !\nMerci", "https://wa.me/237690123456?text=%C3%80%20bient%C3%B4t%20!%0AMerci" },
        { "690123456", "a&b=c#d?e/f+g%h", "https://wa.me/237690123456?text=a%26b%3Dc%23d%3Fe%2Ff%2Bg%25h" },
        { "690123456", "-_.!~*'()", "https://wa.me/237690123456?text=-_.!~*'()" },
        { "12", "Salut", "https://wa.me/?text=Salut" },
    };
    for (const auto& c : cases) {
        const QUrl link = MessagingService::whatsappUri(QString::fromUtf8(c.phone), QString::fromUtf8(c.message));
        // FullyEncoded is needed for the comparison: the default form of toString shows some
        // escapes decoded, %20 as a space for instance.
        EXPECT_EQ(link.toString(QUrl::FullyEncoded), QString::fromUtf8(c.expected)) << c.message;
        EXPECT_EQ(link.host(), QStringLiteral("wa.me"));
    }
}

// Runs the service on a real test database, with direct access to the stored setting so that tests
// can check both what is written and how odd content is read.
class MessageTemplatesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        // The base must run first, because the session and the service below both dereference
        // m_database.
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Administrateur"), { QStringLiteral("settings.update") });
        m_service.emplace(*m_database);
    }

    // Reads the raw text and not the parsed templates, so a test can tell a wording that was left
    // out from one stored as empty.
    std::optional<QString> stored() const
    {
        return AppSettings(*m_database).read(QString::fromLatin1(MessagingService::settingsKey));
    }

    // Bypasses saveTemplates, hence its trimming and permission check, to plant content that a
    // normal save would not produce.
    void storeRaw(const QString& value)
    {
        AppSettings(*m_database).write(QString::fromLatin1(MessagingService::settingsKey), value);
    }

    AppSession m_session;
    // Optional because the service needs a database, which is there only once SetUp has run.
    std::optional<MessagingService> m_service;
};

TEST_F(MessageTemplatesTest, EveryKindHasItsDefaultUntilAWordingIsStored)
{
    // Empty text, text that is not JSON, JSON of another type and an object without entries must
    // all read as "nothing stored", without an exception.
    for (const char* raw : { "", "not json", "[1]", "{}" }) {
        storeRaw(QString::fromLatin1(raw));
        const auto templates = m_service->templates();
        // Stops here if a kind is missing, since the lookups below need an entry for each.
        ASSERT_EQ(templates.size(), 5u);
        for (const MessageKind kind : allMessageKinds)
            EXPECT_EQ(templates.at(kind), defaultTemplate(kind)) << raw;
    }
    // Entries are judged one by one: a usable wording is kept while a blank one and a number fall
    // back to their defaults. Reading does not trim, so the spaces around "Il reste {montant}."
    // survive; trimming belongs to saving.
    storeRaw(QStringLiteral(R"({"debtReminder":"  Il reste {montant}. ","invoice":"   ","orderReady":3})"));
    const auto templates = m_service->templates();
    EXPECT_EQ(templates.at(MessageKind::debtReminder), QStringLiteral("  Il reste {montant}. "));
    EXPECT_EQ(templates.at(MessageKind::invoice), defaultTemplate(MessageKind::invoice));
    EXPECT_EQ(templates.at(MessageKind::orderReady), defaultTemplate(MessageKind::orderReady));
}

TEST_F(MessageTemplatesTest, SavesOnlyWhatDiffersFromTheDefaults)
{
    // Three outcomes in one save: the invoice text equals its default once trimmed and is left
    // out, the reminder is stored trimmed, and the blank appointment differs from its default and
    // is stored as "".
    m_service->saveTemplates(m_session, {
                                            { MessageKind::invoice, defaultTemplate(MessageKind::invoice) + QStringLiteral("  ") },
                                            { MessageKind::debtReminder, QStringLiteral(" Merci de régler {montant}. ") },
                                            { MessageKind::appointment, QStringLiteral("   ") },
                                        });
    // The whole JSON text is compared, so the order of the entries counts as well. Kinds that were
    // not passed do not appear.
    EXPECT_EQ(stored(), QStringLiteral(R"({"debtReminder":"Merci de régler {montant}.","appointment":""})"));
    const auto templates = m_service->templates();
    EXPECT_EQ(templates.at(MessageKind::debtReminder), QStringLiteral("Merci de régler {montant}."));
    // The stored "" reads back as the default: clearing a wording restores the standard text.
    EXPECT_EQ(templates.at(MessageKind::appointment), defaultTemplate(MessageKind::appointment));

    const DatabaseSnapshot before = databaseSnapshot(*m_database);
    const AppSession cashier = seedSession(*m_database, QStringLiteral("Caissier"), { QStringLiteral("sales.create") });
    // Creating the cashier writes rows of its own, so the refused save is compared with this
    // second snapshot and not with the first.
    const DatabaseSnapshot withCashier = databaseSnapshot(*m_database);
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->saveTemplates(cashier, { { MessageKind::invoice, QStringLiteral("Autre") } }); }),
              QStringLiteral("Action non autorisée (settings.update)."));
    EXPECT_EQ(databaseSnapshot(*m_database), withCashier);
    // Shows that creating the cashier did not touch the settings either, so they are still those
    // of the administrator's save.
    EXPECT_EQ(before.at(QStringLiteral("app_settings")), withCashier.at(QStringLiteral("app_settings")));
}

} // namespace
