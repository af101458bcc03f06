// The three CamPay calls through the real transport to the loopback stand-in: what goes on the
// wire, how each kind of answer and failure is read, and the follow-up of a transaction.

#include "mobile_money_test.h"

#include "support/fixed_clock.h"
#include "support/wait.h"

#include "features/mobile_money/momo_follow_up.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace {

using Json = nlohmann::json;

const QString tokenRefused = QStringLiteral("CamPay a refusé le jeton : vérifiez-le dans Paramètres → Mobile Money.");
// Expected when the body cannot be read as JSON, whatever the HTTP status: a 500 with an HTML page
// and a 200 with stray bytes both give it.
const QString unexpected = QStringLiteral("Réponse inattendue de CamPay.");

TEST_F(MobileMoneyTest, ACollectCarriesTheAmountAsTextTheNumberAndTheToken)
{
    configure();
    // Typed with a plus sign and spaces, the number must reach CamPay as bare digits with the
    // country code: 237690123456.
    const QString reference = collect(QStringLiteral("+237 6 90 12 34 56"), 2500);
    EXPECT_FALSE(reference.isEmpty());

    const std::vector<CamPayCall> calls = m_server->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].method, QStringLiteral("POST"));
    EXPECT_EQ(calls[0].path, QStringLiteral("/live/api/collect/"));
    EXPECT_EQ(calls[0].headers.value("authorization", ""), std::string("Token ") + camPayToken);
    EXPECT_EQ(calls[0].headers.value("accept", ""), "application/json");
    EXPECT_EQ(calls[0].headers.value("content-type", ""), "application/json; charset=utf-8");

    // An ordered_json keeps the keys in the order they were sent; the plain json type would sort
    // them and make the order check below meaningless.
    const auto body = nlohmann::ordered_json::parse(calls[0].body.toStdString());
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string> { "amount", "currency", "from", "description", "external_reference" }));
    // Compared with text on purpose: a JSON number 2500 would not equal "2500".
    EXPECT_EQ(body["amount"], "2500");
    EXPECT_EQ(body["currency"], "XAF");
    EXPECT_EQ(body["from"], "237690123456");
    EXPECT_EQ(body["description"], "Achat en caisse");
    // The reference is "OL-" and three groups of hexadecimal digits, 21 characters in all. The
    // third group must begin with 7, the place where a UUID carries its version.
    EXPECT_TRUE(QString::fromStdString(body["external_reference"].get<std::string>())
                    .contains(QRegularExpression(QStringLiteral("^OL-[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}$"))));
}

// Collect and status follow the stored settings, while checkConnection follows the settings it is
// given. The last call shows it: test mode is stored, yet settings without the test flag go to the
// live origin.
TEST_F(MobileMoneyTest, TestModeSendsEveryCallToTheDemonstrationOrigin)
{
    configure(/*test=*/true);
    const QString reference = collect();
    m_service->status(reference);
    m_service->checkConnection({ .token = QString::fromLatin1(camPayToken), .enabled = true, .test = true });
    // The spaces around the token prepare the last check of this test, which expects the header
    // without them.
    m_service->checkConnection({ .token = QStringLiteral(" ") + camPayToken + QStringLiteral(" "), .enabled = true });

    std::vector<QString> paths;
    for (const CamPayCall& call : m_server->calls())
        paths.push_back(call.path);
    EXPECT_EQ(paths, (std::vector<QString> { QStringLiteral("/demo/api/collect/"),
                                              QStringLiteral("/demo/api/transaction/") + reference + QStringLiteral("/"),
                                              QStringLiteral("/demo/api/balance/"),
                                              QStringLiteral("/live/api/balance/") }));
    // The card's token is sent trimmed.
    EXPECT_EQ(m_server->calls().back().headers.value("authorization", ""), std::string("Token ") + camPayToken);
}

// The reference is percent-encoded as a whole. Left as it is, "/../" could lead to another path,
// "?" would open a query and "#" would cut the address. Each slash becomes %2F and "é" its two
// UTF-8 bytes, %C3%A9, while the dots may stay.
TEST_F(MobileMoneyTest, AReferenceStaysOnePathSegment)
{
    configure();
    EXPECT_EQ(businessRefusalOf([&] { m_service->status(QStringLiteral("a/../b?c=d #é")); }),
              QStringLiteral("CamPay : Transaction introuvable"));
    EXPECT_EQ(m_server->calls().back().path, QStringLiteral("/live/api/transaction/a%2F..%2Fb%3Fc%3Dd%20%23%C3%A9/"));
}

// The cases fix which reading wins. A 401 or 403 speaks of the token even when the body is empty.
// A body that is not JSON gives the general message. An empty body counts as an answer without
// fields: the status is named on a 500, and a missing transaction is reported on a 200, as it also
// is for an empty reference.
TEST_F(MobileMoneyTest, EachKindOfRefusedCallGivesItsMessage)
{
    configure();
    const struct {
        const char* route;
        int status;
        const char* body;
        const char* contentType;
        QString expected;
    } cases[] = {
        { "collect", 401, R"({"detail":"Invalid token"})", "application/json", tokenRefused },
        { "collect", 403, "", "application/json", tokenRefused },
        { "collect", 500, "", "application/json", QStringLiteral("CamPay : refus (500)") },
        { "collect", 500, "<html><body>Bad gateway</body></html>", "text/html", unexpected },
        { "collect", 400, R"({"message":"Montant minimum 100"})", "application/json",
          QStringLiteral("CamPay : Montant minimum 100") },
        { "collect", 400, R"({"error_code":"ER102"})", "application/json",
          QStringLiteral("Seuls les numéros MTN et Orange sont acceptés pour le Mobile Money.") },
        { "collect", 200, "", "application/json", QStringLiteral("CamPay n'a pas créé la transaction.") },
        { "collect", 200, R"({"reference":""})", "application/json",
          QStringLiteral("CamPay n'a pas créé la transaction.") },
        { "collect", 200, "\xff\xfe{}", "application/json", unexpected },
    };
    for (const auto& c : cases) {
        // A planned fault serves one call on its route, so each case sets its own just before
        // collecting.
        m_server->fault(QString::fromLatin1(c.route), c.status, QString::fromLatin1(c.body),
                        QString::fromLatin1(c.contentType));
        const QString message = businessRefusalOf([&] { collect(); });
        EXPECT_EQ(message, c.expected) << c.status << " " << c.body;
        // Error texts are shown to users, so the token must not appear in them.
        EXPECT_FALSE(message.contains(QString::fromLatin1(camPayToken)));
    }

    // The stand-in itself refuses a token it does not know.
    configure(false, QStringLiteral("another-permanent-token-0000"));
    EXPECT_EQ(businessRefusalOf([&] { collect(); }), tokenRefused);
}

// An answer that says nothing must not be read as a payment: without a status word it is pending,
// and without a balance it is zero.
TEST_F(MobileMoneyTest, EmptyOrPartialAnswersReadAsPendingAndZero)
{
    configure();
    const QString reference = collect();
    m_server->fault(QStringLiteral("transaction"), 200, QString());
    EXPECT_EQ(m_service->status(reference), MomoStatus::pending);
    // The status alone is enough, and its case does not matter.
    m_server->fault(QStringLiteral("transaction"), 200, QStringLiteral(R"({"status":"successful"})"));
    EXPECT_EQ(m_service->status(reference), MomoStatus::complete);

    // The enabled flag is left off: the connection can be tested before the feature is switched
    // on.
    const MobileMoneySettings typed { .token = QString::fromLatin1(camPayToken) };
    // The balance may come as a number or as text. Text that is not a number, like "beaucoup",
    // gives 0 as a missing balance does.
    const struct {
        std::optional<Json> balance;
        double expected;
    } cases[] = {
        { Json(12500), 12500 }, { Json(1500.75), 1500.75 }, { Json("98000"), 98000 },
        { Json("250.5"), 250.5 }, { Json("beaucoup"), 0 },  { std::nullopt, 0 },
    };
    for (const auto& c : cases) {
        m_server->answerBalance(c.balance);
        EXPECT_DOUBLE_EQ(m_service->checkConnection(typed), c.expected) << (c.balance ? c.balance->dump() : "none");
    }
    // An empty body is a different path from an object without a balance, and must also end at
    // zero.
    m_server->fault(QStringLiteral("balance"), 200, QString());
    EXPECT_DOUBLE_EQ(m_service->checkConnection(typed), 0);
}

TEST_F(MobileMoneyTest, ASlowAnswerOrNoServerEndsInTime)
{
    configure();
    // The answer is held back far longer than the 400 ms allowed here, so the time limit is
    // reached without a long test.
    const auto quick = makeService({ .connect = std::chrono::seconds(5), .response = std::chrono::milliseconds(400) });
    m_server->fault(QStringLiteral("collect"), 0, QString(), QStringLiteral("application/json"), 3000);
    EXPECT_EQ(businessRefusalOf([&] { quick->request(1000, QStringLiteral("690123456"), QStringLiteral("XAF")); }),
              QStringLiteral("CamPay ne répond pas (délai dépassé)."));

    // A port where nobody listens.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const QString nowhere = QStringLiteral("http://127.0.0.1:%1").arg(port);
    MobileMoneyService unreachable(*m_database, std::make_shared<HttpCamPayTransport>(),
                                   CamPayEndpoints { nowhere, nowhere });
    // No connection and a late answer have separate messages, because the user can act on only one
    // of them by checking the network.
    EXPECT_EQ(businessRefusalOf([&] { unreachable.request(1000, QStringLiteral("690123456"), QStringLiteral("XAF")); }),
              QStringLiteral("Pas de connexion Internet : impossible de joindre CamPay."));

    // The token never travels in clear to another computer.
    MobileMoneyService plain(*m_database, std::make_shared<HttpCamPayTransport>(),
                             CamPayEndpoints { QStringLiteral("http://campay.example"), QStringLiteral("http://campay.example") });
    // A plain http address is accepted for the loopback, as in the case above, but for another
    // host it raises a state error: it is a fault of the set-up and not a refusal to show at the
    // till.
    EXPECT_TRUE(isStateError([&] { plain.request(1000, QStringLiteral("690123456"), QStringLiteral("XAF")); }));
}

// What a follow-up emitted, until it ended.
struct Heard {
    std::vector<MomoStatus> statuses;
    QString failure;
    bool ended = false;

    // The lambdas keep this pointer, so the recorder must stay in place, neither copied nor moved,
    // while the follow-up can still emit. Create it right after watch, before events are
    // processed, or the first signals may be missed.
    explicit Heard(MomoFollowUp* followUp)
    {
        QObject::connect(followUp, &MomoFollowUp::statusReceived, [this](MomoStatus s) { statuses.push_back(s); });
        QObject::connect(followUp, &MomoFollowUp::failedWith, [this](const QString& text) { failure = text; });
        QObject::connect(followUp, &MomoFollowUp::ended, [this] { ended = true; });
    }
};

TEST_F(MobileMoneyTest, AFollowUpWaitsThroughPendingAnswersUntilTheOperatorConfirms)
{
    configure();
    // Each status query takes the next word in the list.
    m_server->answerStatuses({ QStringLiteral("PENDING"), QStringLiteral("PENDING"), QStringLiteral("SUCCESSFUL") });
    const QString reference = collect();
    // The follow-up deletes itself when it is over. A QPointer turns null at that moment, where a
    // raw pointer would dangle.
    QPointer<MomoFollowUp> followUp = m_service->watch(reference);
    Heard heard(followUp);
    ASSERT_TRUE(waitUntil([&] { return heard.ended; }));
    EXPECT_EQ(heard.statuses, (std::vector { MomoStatus::pending, MomoStatus::pending, MomoStatus::complete }));
    EXPECT_TRUE(heard.failure.isEmpty());
    // One collect and three status queries: nothing more is asked after the final answer.
    EXPECT_EQ(m_server->calls().size(), 4u);
    // Waited for separately, since the deletion may come a little after the ended signal.
    EXPECT_TRUE(waitUntil([&] { return followUp.isNull(); }));
}

TEST_F(MobileMoneyTest, AFollowUpEndsAtARefusal)
{
    configure();
    m_server->answerStatuses({ QStringLiteral("FAILED") });
    Heard heard(m_service->watch(collect()));
    ASSERT_TRUE(waitUntil([&] { return heard.ended; }));
    // A refusal by the operator is a final status like success: it is heard once, through
    // statusReceived, and ends the follow-up.
    EXPECT_EQ(heard.statuses, std::vector { MomoStatus::failed });
}

TEST_F(MobileMoneyTest, RefusedQueriesCountAsPendingAndTheFollowUpGoesOn)
{
    configure();
    m_server->answerStatuses({ QStringLiteral("SUCCESSFUL") });
    const QString reference = collect();
    // The two faults are served in order, ahead of the SUCCESSFUL answer. Each is heard as
    // pending, since a failed query tells nothing about the payment itself.
    m_server->fault(QStringLiteral("transaction"), 500, QString());
    m_server->fault(QStringLiteral("transaction"), 502, QStringLiteral("<html>proxy</html>"), QStringLiteral("text/html"));
    Heard heard(m_service->watch(reference));
    ASSERT_TRUE(waitUntil([&] { return heard.ended; }));
    EXPECT_EQ(heard.statuses, (std::vector { MomoStatus::pending, MomoStatus::pending, MomoStatus::complete }));
}

TEST_F(MobileMoneyTest, WithoutAFinalAnswerTheFollowUpFailsAtTheDeadline)
{
    configure();
    // The last word of the list is repeated, so the operator seems never to decide.
    m_server->answerStatuses({ QStringLiteral("PENDING") });
    const QString reference = collect();
    // Set before the follow-up starts, so that its whole life is measured on the clock shifted
    // below.
    FixedClock clock(std::chrono::milliseconds(0));
    Heard heard(m_service->watch(reference));
    // Two answers prove that the follow-up is running and has not ended by itself before time is
    // moved.
    ASSERT_TRUE(waitUntil([&] { return heard.statuses.size() >= 2; }));
    EXPECT_FALSE(heard.ended);
    // Three minutes pass while the next query is under way: its answer is still heard, then the
    // follow-up gives up.
    SystemClock::shiftBy(std::chrono::seconds(181));
    ASSERT_TRUE(waitUntil([&] { return heard.ended; }));
    ASSERT_GE(heard.statuses.size(), 3u);
    EXPECT_EQ(heard.statuses.back(), MomoStatus::failed);
    // Only the last status may be failed. Writing i + 1 < size avoids size() - 1, which would wrap
    // around for an empty list.
    for (size_t i = 0; i + 1 < heard.statuses.size(); ++i)
        EXPECT_EQ(heard.statuses[i], MomoStatus::pending);
}

// A transport whose status queries fail in a way that is not a refusal (a cut connection).
struct BrokenTransport final : CamPayTransport {
    nlohmann::ordered_json send(const QString&, const QUrl&, const QString&,
                                const std::optional<nlohmann::ordered_json>&) override
    {
        // A runtime_error is not one of the application's refusals, so the follow-up may not treat
        // it as a pending answer.
        throw std::runtime_error("Connection reset by peer");
    }
};

TEST_F(MobileMoneyTest, AFailureThatIsNotARefusalEndsTheFollowUpWithItsText)
{
    configure();
    MobileMoneyService broken(*m_database, std::make_shared<BrokenTransport>(), CamPayEndpoints::camPay(),
                              { std::chrono::milliseconds(10), std::chrono::seconds(180) });
    Heard heard(broken.watch(QStringLiteral("ref-1")));
    ASSERT_TRUE(waitUntil([&] { return heard.ended; }));
    // The first failure ends it with no status at all: the outcome is unknown, and saying "failed"
    // would claim that the payment was refused.
    EXPECT_TRUE(heard.statuses.empty());
    // The text of the exception is passed on behind a fixed prefix.
    EXPECT_EQ(heard.failure, QStringLiteral("Erreur inattendue : Connection reset by peer"));
}

TEST_F(MobileMoneyTest, ACancelledFollowUpSaysNothingMore)
{
    configure();
    m_server->answerStatuses({ QStringLiteral("PENDING") });
    QPointer<MomoFollowUp> followUp = m_service->watch(collect());
    Heard heard(followUp);
    // Cancels only once an answer was heard, so the follow-up is certainly at work.
    ASSERT_TRUE(waitUntil([&] { return !heard.statuses.empty(); }));
    followUp->cancel();
    // Taken directly after cancel, so a status delivered late, even before the deletion, would be
    // counted as an error.
    const size_t heardBefore = heard.statuses.size();
    ASSERT_TRUE(waitUntil([&] { return followUp.isNull(); }));
    // Counted after the deletion, since a query already under way at the cancel may still reach
    // the server.
    const size_t callsAtEnd = m_server->calls().size();
    // Keeps the event loop running for 150 ms, so that a leftover timer or answer would have the
    // chance to show itself.
    QTest::qWait(150);
    EXPECT_EQ(heard.statuses.size(), heardBefore);
    // Cancelling is silent: whoever cancels must not wait for the ended signal.
    EXPECT_FALSE(heard.ended);
    EXPECT_EQ(m_server->calls().size(), callsAtEnd);
}

} // namespace
