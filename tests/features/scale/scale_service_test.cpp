// The till scale over a pseudo-terminal: the serial layer's names, refusals and reads, the
// settings of one computer, and the weighing with each behaviour of the simulated scale.

#include "support/database_test.h"
#include "support/refusals.h"
#include "support/scale_simulator.h"

#include "features/scale/scale_service.h"

#include "core/database/app_settings.h"
#include "core/devices/serial_port.h"
#include "core/utils/clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

const QString mapped = QStringLiteral("COM7");

ScaleSettings onPort(const QString& port, ScaleMode mode = ScaleMode::continuous)
{
    ScaleSettings settings;
    settings.enabled = true;
    settings.serial.port = port;
    settings.mode = mode;
    return settings;
}

// The scale on COM7 for the life of the test.
class ScaleOnPty
{
public:
    explicit ScaleOnPty(ScaleSimulator::Behaviour behaviour, QByteArray frame = QByteArrayLiteral("ST,GS,+  1.234kg"))
        : simulator(behaviour, std::move(frame))
    {
        mapSerialPort(mapped, simulator.devicePath());
    }
    ~ScaleOnPty() { mapSerialPort(mapped, {}); }

    ScaleSimulator simulator;
};

template <typename Action>
double secondsOf(Action&& action)
{
    const auto start = std::chrono::steady_clock::now();
    action();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The seconds `action` takes on the program's clock, which the simulator moves and the weighing
// reads: a busy computer stretches them in real time, never on this clock.
template <typename Action>
double programSecondsOf(Action&& action)
{
    const qint64 start = SystemClock().steadyMSecs();
    action();
    return double(SystemClock().steadyMSecs() - start) / 1000.0;
}

} // namespace

TEST(SerialPortTest, RefusesNamesOtherThanComAndQuotesThemAsTyped)
{
    for (const char* name : { "COM1234", "LPT1", "", " COM ", "COMX" })
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { openSerial({ .port = QString::fromLatin1(name) }); }),
                  QStringLiteral("Port série invalide : « %1 ».").arg(QString::fromLatin1(name)))
            << name;
    // A valid name of a device that is absent.
    EXPECT_EQ(businessRefusalOf([] { openSerial({ .port = QStringLiteral(" com998 ") }); }),
              u"Port COM998 indisponible : vérifiez le câble, le pilote, et qu'aucun autre logiciel ne l'utilise.");
}

TEST(SerialPortTest, NamesStandForDevicesByTheFixedRuleUnlessMapped)
{
#ifndef Q_OS_WIN
    EXPECT_EQ(serialDevicePath(QStringLiteral("COM1")), u"/dev/ttyS0");
    EXPECT_EQ(serialDevicePath(QStringLiteral("com101")), u"/dev/ttyUSB0");
    EXPECT_EQ(serialDevicePath(QStringLiteral("COM203")), u"/dev/ttyACM2");
#endif
    EXPECT_EQ(serialDevicePath(QStringLiteral("LPT1")), QString());
    mapSerialPort(QStringLiteral("COM9"), QStringLiteral("/tmp/somewhere"));
    EXPECT_EQ(serialDevicePath(QStringLiteral("com9")), u"/tmp/somewhere");
    mapSerialPort(QStringLiteral("COM9"), {});
    // Listed by number, each once.
    const QStringList ports = serialPorts();
    QStringList sorted = ports;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.mid(3).toInt() < b.mid(3).toInt(); });
    EXPECT_EQ(ports, sorted);
    EXPECT_EQ(QSet<QString>(ports.begin(), ports.end()).size(), ports.size());
}

TEST(SerialPortTest, ABusyPortARefusedSpeedAndAnEmptyWrite)
{
    ScaleOnPty scale(ScaleSimulator::Behaviour::silent);
    {
        const std::unique_ptr<SerialConnection> first = openSerial({ .port = mapped });
        EXPECT_EQ(first->name(), u"COM7");
        EXPECT_EQ(businessRefusalOf([] { openSerial({ .port = mapped }); }),
                  u"Port COM7 indisponible : vérifiez le câble, le pilote, et qu'aucun autre logiciel ne l'utilise.");
        first->write({});
        // Silence: a read gives nothing after about 400 ms (the upper bound a guard against a read
        // that never returns, far above what a busy computer adds).
        QByteArray read;
        const double seconds = secondsOf([&] { read = first->read(); });
        EXPECT_TRUE(read.isEmpty());
        EXPECT_GE(seconds, 0.35);
        EXPECT_LT(seconds, 10.0);
    }
    EXPECT_TRUE(scale.simulator.received().isEmpty());
    EXPECT_EQ(businessRefusalOf([] { openSerial({ .port = mapped, .baud = 0 }); }), u"Réglages refusés par le port COM7 (vitesse 0).");
    // The refused opening left nothing open.
    EXPECT_NO_THROW(openSerial({ .port = mapped }));
}

class ScaleSettingsTest : public DatabaseTest
{
};

TEST_F(ScaleSettingsTest, StoredPerComputerAndReadBackFromEveryShape)
{
    ScaleService service(*m_database);
    EXPECT_EQ(ScaleService::_key(QStringLiteral("d1")), u"scale:d1");
    EXPECT_EQ(service.load(QStringLiteral("d1")), ScaleSettings {});
    ScaleSettings saved = onPort(QStringLiteral("COM3"), ScaleMode::request);
    saved.command = QStringLiteral("<ENQ>");
    saved.serial.parity = SerialParity::even;
    service.save(QStringLiteral("d1"), saved);
    EXPECT_EQ(service.load(QStringLiteral("d1")), saved);
    EXPECT_EQ(service.load(QStringLiteral("d2")), ScaleSettings {});
    EXPECT_EQ(saved.toJson().dump(), R"({"enabled":true,"port":"COM3","baud":9600,"dataBits":8,"parity":"even","stopBits":1,"mode":"request","command":"<ENQ>","autoWeigh":true})");

    ScaleSettings on;
    on.enabled = true;
    struct Case {
        const char* stored;
        ScaleSettings read;
    };
    const std::vector<Case> cases {
        { R"({"enabled":true})", on },
        { R"({"enabled":true,"parity":"mark","mode":"sometimes"})", on },
        { R"({"enabled":"yes"})", {} },
        { R"({"enabled":true,"baud":"9600"})", {} },
        { "[1]", {} },
        { "not json", {} },
    };
    for (const Case& c : cases) {
        AppSettings(*m_database).write(ScaleService::_key(QStringLiteral("d3")), QString::fromLatin1(c.stored));
        EXPECT_EQ(service.load(QStringLiteral("d3")), c.read) << c.stored;
    }
    EXPECT_EQ(onPort(mapped).commandBytes(), QByteArray("W"));
    saved.command = QStringLiteral("P\r\n");
    EXPECT_EQ(saved.commandBytes(), QByteArray("P\r\n"));
}

TEST(ScaleWeighingTest, ASteadyScaleGivesItsWeightAndThePortIsClosedAfterwards)
{
    ScaleOnPty scale(ScaleSimulator::Behaviour::steady, QByteArrayLiteral("ST,GS,+  0.875kg"));
    EXPECT_EQ(ScaleService::weigh(onPort(mapped)), (ScaleReading { 875, true }));
    // Closed: the next weighing opens it again.
    EXPECT_EQ(ScaleService::weigh(onPort(QStringLiteral(" com7"))), (ScaleReading { 875, true }));
    EXPECT_TRUE(scale.simulator.received().isEmpty());
}

TEST(ScaleWeighingTest, NoiseBeforeAFrameIsSkipped)
{
    ScaleOnPty scale(ScaleSimulator::Behaviour::noisy);
    EXPECT_EQ(ScaleService::weigh(onPort(mapped)).weight, 1234);
}

TEST(ScaleWeighingTest, RequestModeSendsTheCommandBeforeEachRead)
{
    ScaleOnPty scale(ScaleSimulator::Behaviour::onRequest, QByteArrayLiteral("ST,GS,+  2.000kg"));
    ScaleSettings settings = onPort(mapped, ScaleMode::request);
    settings.command = QStringLiteral("<ENQ>");
    EXPECT_EQ(ScaleService::weigh(settings).weight, 2000);
    ASSERT_FALSE(scale.simulator.received().isEmpty());
    EXPECT_EQ(scale.simulator.received().count('\x05'), scale.simulator.received().size());
    settings.command = QStringLiteral("P\r\n");
    EXPECT_EQ(ScaleService::weigh(settings).weight, 2000);
    EXPECT_TRUE(scale.simulator.received().contains("P\r\n"));
}

TEST(ScaleWeighingTest, SilenceInstabilityAndADisconnectionFailWithinTheirBounds)
{
    struct Case {
        ScaleSimulator::Behaviour behaviour;
        const char* message;
    };
    const std::vector<Case> cases {
        { ScaleSimulator::Behaviour::silent, "La balance ne répond pas sur COM7 : vérifiez le câble, le port et la vitesse." },
        { ScaleSimulator::Behaviour::unstable, "Poids instable : attendez que la balance soit immobile." },
        // Unstable frames, then the cable pulled: the scale stopped answering, it is not moving.
        { ScaleSimulator::Behaviour::disconnect, "La balance ne répond plus sur COM7." },
    };
    for (const Case& c : cases) {
        ScaleOnPty scale(c.behaviour);
        QString message;
        const double seconds =
            programSecondsOf([&] { message = businessRefusalOf([] { ScaleService::weigh(onPort(mapped)); }); });
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << int(c.behaviour);
        // The 3 s deadline, no read waiting past it (the exact end is held-clock work, in
        // scale_deadline_test.cpp; here the simulator's own steps may add a little, and a busy
        // machine a step more: 3.57 s was seen while builds loaded every core).
        EXPECT_GE(seconds, 2.9) << int(c.behaviour);
        EXPECT_LT(seconds, 4.5) << int(c.behaviour);
        // Closed in every case: the port opens again (a scale whose line was cut excepted).
        if (c.behaviour != ScaleSimulator::Behaviour::disconnect) {
            EXPECT_NO_THROW(openSerial({ .port = mapped }));
        }
    }
}

TEST(ScaleWeighingTest, AScaleThatIsOffOrAWeightOfZeroOrLessIsRefused)
{
    ScaleSettings off = onPort(QStringLiteral("COM7"));
    off.enabled = false;
    EXPECT_EQ(businessRefusalOf([&] { ScaleService::weigh(off); }),
              u"Aucune balance n'est raccordée à ce poste (Paramètres → Balance).");
    for (const char* frame : { "ST,GS,+  0.000kg", "ST,GS,-  0.120kg" }) {
        ScaleOnPty scale(ScaleSimulator::Behaviour::steady, QByteArray(frame));
        EXPECT_EQ(businessRefusalOf([] { ScaleService::weigh(onPort(mapped)); }), u"Poids nul : posez l'article sur la balance.") << frame;
    }
}
