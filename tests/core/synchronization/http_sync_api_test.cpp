// The account-server client against the stand-in on loopback: addresses, fixed headers, and
// every way an answer or the network can fail, each with its message, code and status.

#include "support/loopback/loopback_account_server.h"
#include "support/loopback/test_certificate.h"
#include "support/temp_folder_test.h"

#include "core/synchronization/http_sync_api.h"

#include <QCryptographicHash>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Checks the client at three depths: address building through _uri and error mapping through
// _error, both without a request, then whole exchanges with a server run inside the test. A
// refused request is flattened by failureOf into a Failure, so one comparison covers all that the
// caller would see. The fixture makes a new server with one account for each test, and a test that
// needs a token registers a computer first. What was sent is then read back from the end of the
// server's request list, so it has to be read before another request is made.
struct Failure {
    QString message;
    QString code;
    int statusCode = 0;

    // Compares all three members, so the right message with the wrong status still fails.
    bool operator==(const Failure&) const = default;
};

// GoogleTest finds this by the namespace of its argument, so it has to stay in the same namespace
// as Failure. Without it a mismatch is printed as raw bytes.
void PrintTo(const Failure& failure, std::ostream* out)
{
    *out << failure.message.toStdString() << " [" << failure.code.toStdString() << ", " << failure.statusCode << "]";
}

// Only SyncApiException becomes a Failure. Another exception passes through and fails the test
// instead of being taken for a refusal.
Failure failureOf(const std::function<void()>& request)
{
    try {
        request();
    } catch (const SyncApiException& failure) {
        return { failure.message(), failure.code(), failure.statusCode() };
    }
    // No expected row has the status -1: they hold an HTTP status, or 0 when no answer came. A
    // request wrongly accepted therefore cannot match.
    return { QStringLiteral("(accepted)"), {}, -1 };
}

// A port on this computer where nothing listens.
int closedPort()
{
    // Port 0 lets the system choose a free port. The number is read before close(), because
    // serverPort() gives 0 once the socket no longer listens.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

TEST(HttpSyncApiAddress, KeepsTheServerPathAndIgnoresSlashes)
{
    struct Case {
        const char* base;
        const char* path;
        const char* expected;
    };
    // One slash joins the parts whichever side brings it: "/ostrel/" with "/sync/pull" gives
    // "/ostrel/api/v1/sync/pull", the same as "/ostrel" with "sync/pull".
    const Case cases[] = {
        { "https://compte.example", "sync/push", "https://compte.example/api/v1/sync/push" },
        { "https://compte.example/", "/sync/push", "https://compte.example/api/v1/sync/push" },
        { "https://hote.example/ostrel", "sync/pull", "https://hote.example/ostrel/api/v1/sync/pull" },
        { "https://hote.example/ostrel/", "/sync/pull", "https://hote.example/ostrel/api/v1/sync/pull" },
        { "http://127.0.0.1:8080/a/b", "files/123", "http://127.0.0.1:8080/a/b/api/v1/files/123" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(HttpSyncApi(QString::fromLatin1(c.base))._uri(QString::fromLatin1(c.path)).toString(),
                  QString::fromLatin1(c.expected))
            << c.base << " + " << c.path;
}

TEST(HttpSyncApiAddress, AQueryReplacesTheAddressOwn)
{
    const HttpSyncApi api(QStringLiteral("https://hote.example/ostrel/?ancien=1"));
    // "ancien=1" is gone from the result, and the parameters come out ordered by name: since is
    // given first, yet limit is expected first.
    EXPECT_EQ(api._uri(QStringLiteral("sync/pull"), { { QStringLiteral("since"), QStringLiteral("42") },
                                                     { QStringLiteral("limit"), QStringLiteral("500") } })
                  .toString(),
              QStringLiteral("https://hote.example/ostrel/api/v1/sync/pull?limit=500&since=42"));
    // Read fully encoded, since the default text form of a QUrl shows some characters decoded. The
    // "&" and "=" inside the value must become %26 and %3D, or the server would read "b" as a
    // second parameter.
    EXPECT_EQ(api._uri(QStringLiteral("files"), { { QStringLiteral("file_name"), QStringLiteral("a&b=c d.pdf") } })
                  .query(QUrl::FullyEncoded),
              QStringLiteral("file_name=a%26b%3Dc%20d.pdf"));
}

TEST(HttpSyncApiErrors, FromTheAnswerObjectOrTheStatus)
{
    struct Case {
        int status;
        const char* body;
        Failure expected;
    };
    // The rows fix the order of choice. The first text under "errors" wins over "message"; with
    // "errors" empty, "message" and the answer's own "code" are used; with neither, the wording
    // and code come from the status. An empty "message" counts as none, as the 500 row shows.
    const Case cases[] = {
        { 422, R"({"message":"Lot refusé.","errors":{"payload":["Le prix est invalide.","autre"],"x":["y"]}})",
          { QStringLiteral("Le prix est invalide."), QStringLiteral("validation"), 422 } },
        { 422, R"({"message":"Lot refusé.","code":"bad_batch","errors":{}})",
          { QStringLiteral("Lot refusé."), QStringLiteral("bad_batch"), 422 } },
        { 401, "", { QStringLiteral("Ce poste n'est plus autorisé sur le compte. Reconnectez-le."),
                     QStringLiteral("unauthenticated"), 401 } },
        { 401, R"({"code":"device_revoked","message":"Poste retiré."})",
          { QStringLiteral("Poste retiré."), QStringLiteral("device_revoked"), 401 } },
        { 404, "", { QStringLiteral("Adresse du serveur OStrel incorrecte."), QStringLiteral("http_404"), 404 } },
        { 429, "", { QStringLiteral("Trop de tentatives. Réessayez dans quelques minutes."),
                     QStringLiteral("too_many_attempts"), 429 } },
        { 409, "[1,2]", { QStringLiteral("Réponse inattendue du serveur (409)."), QStringLiteral("http_409"), 409 } },
        { 500, R"({"message":""})", { QStringLiteral("Le serveur OStrel a rencontré une erreur (500). Réessayez plus tard."),
                                       QStringLiteral("http_500"), 500 } },
    };
    for (const Case& c : cases) {
        std::optional<nlohmann::ordered_json> answer;
        // With false as the last argument a bad text gives a discarded value instead of an
        // exception, which is what the empty bodies give.
        const auto decoded = nlohmann::ordered_json::parse(c.body, nullptr, false);
        // "[1,2]" is valid JSON but no object, so the 409 row reaches _error with no answer, just
        // like an empty body.
        if (!decoded.is_discarded() && decoded.is_object())
            answer = decoded;
        const SyncApiException error = HttpSyncApi::_error(c.status, answer);
        // The outer parentheses keep the commas between the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Failure { error.message(), error.code(), error.statusCode() }), c.expected) << c.body;
    }
}

class HttpSyncApiTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        m_server = std::make_unique<LoopbackAccountServer>();
        m_server->addAccount(QStringLiteral("a@b.cm"), QStringLiteral("mdp"), QStringLiteral("Société"));
    }

    // A registered computer's token on the stand-in.
    QString registeredToken()
    {
        // The e-mail and password must be those given to addAccount in SetUp. The call carries no
        // token, since this is where one is obtained.
        const auto answer = HttpSyncApi(m_server->origin())
                                .post(QStringLiteral("devices/register"),
                                      { { "email", "a@b.cm" }, { "password", "mdp" }, { "device_id", "poste-1" },
                                        { "device_name", "Caisse" }, { "platform", "linux" }, { "app_version", "1.0.0" } });
        // at() throws when the answer has no token, so a failed registration stops the test here
        // and not later with an empty token.
        return QString::fromStdString(answer.at("token").get<std::string>());
    }

    std::unique_ptr<LoopbackAccountServer> m_server;
};

TEST_F(HttpSyncApiTest, SendsTheFixedHeadersTheTokenAndTheJsonBody)
{
    const QString token = registeredToken();
    // Both the origin's path and the request's path bring a slash at the join, so the address rule
    // is also checked on what really goes out.
    HttpSyncApi(m_server->origin(QStringLiteral("/ostrel/"))).post(QStringLiteral("/sync/push"),
                                                                   { { "operations", nlohmann::ordered_json::array() } }, token);
    // The registration is also in the list, so the push is the last entry, not the first. It is
    // kept as a copy because the list grows again below.
    const AccountServerRequest push = m_server->requests().back();
    EXPECT_EQ(push.method, QStringLiteral("POST"));
    EXPECT_EQ(push.path, QStringLiteral("/ostrel/api/v1/sync/push"));
    EXPECT_EQ(push.headers.at("accept"), "application/json");
    EXPECT_EQ(push.headers.at("user-agent"), "OStrel-Desktop");
    EXPECT_EQ(push.headers.at("authorization"), "Bearer " + token.toStdString());
    EXPECT_EQ(push.headers.at("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(push.body, QStringLiteral(R"({"operations":[]})"));

    // Without a token there is no authorization header at all.
    HttpSyncApi(m_server->origin()).get(QStringLiteral("app/latest"));
    EXPECT_FALSE(m_server->requests().back().headers.contains("authorization"));
}

TEST_F(HttpSyncApiTest, UploadsAndDownloadsRawBytes)
{
    const QString token = registeredToken();
    HttpSyncApi api(m_server->origin());
    // The length is given because the text holds a zero byte, where a plain conversion would stop.
    // It counts 16 characters, 3 escaped bytes and the zero that ends the literal: 20.
    const QByteArray bytes("%PDF-1.4 contenu\x00\x01\x02", 20);
    api.upload(QStringLiteral("files/photo-1"), bytes,
               { { QStringLiteral("sha256"),
                   QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) } },
               token);
    const AccountServerRequest upload = m_server->requests().back();
    EXPECT_EQ(upload.headers.at("content-type"), "application/octet-stream");
    // All 20 bytes are announced, those after the first zero included.
    EXPECT_EQ(upload.headers.at("content-length"), "20");
    EXPECT_EQ(api.download(QStringLiteral("files/photo-1"), token), bytes);
}

TEST_F(HttpSyncApiTest, RefusedAnswersAndNetworkFailures)
{
    // The request is held as a function and not as a result, so that nothing is sent while the
    // table is being built.
    struct Case {
        QString name;
        std::function<Failure()> run;
        Failure expected;
    };
    const QString origin = m_server->origin();
    // Plans the answer just before the request that uses it, so each case meets its own answer
    // when the table is run in order.
    auto planned = [this, origin](const QString& route, PlannedAnswer answer, SyncApiOptions options = {}) {
        m_server->planAnswer(route, answer);
        return failureOf([&] { HttpSyncApi(origin, options).get(QStringLiteral("app/latest")); });
    };
    const TestCertificate certificate = writeSelfSignedCertificate(m_folder.path());
    // A second server beside the fixture's, speaking TLS with a certificate that no system
    // authority has signed.
    LoopbackAccountServer secure(AccountServerTls { certificate.certificateFile, certificate.keyFile });

    // Status 0 with the code "error" marks a failure where no HTTP answer was received. The
    // time-out row waits 500 ms for an answer held back 2500 ms, a gap wide enough that a slow
    // computer does not change the outcome.
    const std::vector<Case> cases = {
        { QStringLiteral("empty 200"),
          [&] { return planned(QStringLiteral("latest"), { .status = 200, .body = {} }); },
          { QStringLiteral("Réponse inattendue du serveur (200)."), QStringLiteral("http_200"), 200 } },
        { QStringLiteral("422 with errors"),
          [&] {
              return planned(QStringLiteral("latest"),
                             { .status = 422,
                               .body = QStringLiteral(R"({"message":"Invalide.","errors":{"email":["E-mail requis."]}})") });
          },
          { QStringLiteral("E-mail requis."), QStringLiteral("validation"), 422 } },
        { QStringLiteral("503 not JSON"),
          [&] {
              return planned(QStringLiteral("latest"), { .status = 503, .body = QStringLiteral("<html>Service Unavailable</html>"),
                                                         .contentType = QStringLiteral("text/html") });
          },
          { QStringLiteral("Le serveur OStrel a rencontré une erreur (503). Réessayez plus tard."),
            QStringLiteral("http_503"), 503 } },
        { QStringLiteral("closed port"),
          [&] {
              return failureOf([&] {
                  HttpSyncApi(QStringLiteral("http://127.0.0.1:%1").arg(closedPort())).get(QStringLiteral("app/latest"));
              });
          },
          { QStringLiteral("Pas de connexion au serveur OStrel. Vérifiez Internet et l'adresse du serveur."),
            QStringLiteral("error"), 0 } },
        { QStringLiteral("time-out"),
          [&] { return planned(QStringLiteral("latest"), { .delayMs = 2500 }, { .timeout = 500ms }); },
          { QStringLiteral("Le serveur OStrel ne répond pas (délai dépassé)."), QStringLiteral("error"), 0 } },
        { QStringLiteral("TLS without the CA option"),
          [&] { return failureOf([&] { HttpSyncApi(secure.origin()).get(QStringLiteral("app/latest")); }); },
          { QStringLiteral("Connexion sécurisée impossible avec le serveur (certificat)."), QStringLiteral("error"), 0 } },
        { QStringLiteral("plain HTTP to another computer"),
          [&] { return failureOf([&] { HttpSyncApi(QStringLiteral("http://compte.example")).get(QStringLiteral("app/latest")); }); },
          { QStringLiteral("Connexion non chiffrée refusée : l'adresse du serveur doit commencer par https://."),
            QStringLiteral("error"), 0 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name.toStdString();

    // The same secure server is reached once its authority is trusted.
    const auto latest = HttpSyncApi(secure.origin(), { .caCertificatesFile = certificate.certificateFile })
                            .get(QStringLiteral("app/latest"));
    // A self-signed certificate is its own authority, so the file the server presents also serves
    // as the client's CA file.
    EXPECT_EQ(latest.at("version"), "1.0.0");
}

TEST_F(HttpSyncApiTest, ARefusedDownloadWritesNothing)
{
    const QString token = registeredToken();
    QByteArray written;
    const Failure failure = failureOf([&] {
        HttpSyncApi(m_server->origin())
            .download(QStringLiteral("files/inconnu"), [&](const QByteArray& chunk) { written += chunk; }, token);
    });
    // The wording is the server's own. A 404 without an answer object would give "http_404" and
    // the message about a wrong address, so this also shows that a download reads the body of a
    // refusal.
    EXPECT_EQ(failure, (Failure { QStringLiteral("Fichier introuvable."), QStringLiteral("not_found"), 404 }));
    // The refusal's body also arrives as bytes. Had they been handed to the chunk function, a
    // caller saving to disk would have stored the error text as the file.
    EXPECT_TRUE(written.isEmpty());
}
