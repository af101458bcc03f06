/*
 * Opens, reads, writes and closes a serial port with blocking calls, and translates between COM
 * names and the devices of the system. openSerial checks the name, finds the device through
 * serialDevicePath, applies the line settings and hands the open port to a SerialConnection, which
 * owns it until close. Names mapped by hand sit in one process-wide table behind one mutex, and
 * both directions of the translation look there before using the fixed numbering. Names given by
 * callers are trimmed and put in upper case first, since the pattern and the table keys are
 * case-sensitive.
 */
#include "core/devices/serial_port.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QThread>

#include <algorithm>
#include <map>

namespace {

// Guards mappedPorts. The mutex is not recursive, so serialDevicePath and mapSerialPort, which
// lock it themselves, must not be called while it is held.
QMutex& mapLock()
{
    static QMutex lock;
    return lock;
}

QHash<QString, QString>& mappedPorts()
{
    static QHash<QString, QString> ports;
    return ports;
}

// The number of a normalised COM name, or 0.
int comNumber(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^COM(\\d{1,3})$"));
    const QRegularExpressionMatch match = pattern.match(name);
    // "COM0" also gives 0, so one test against 0 refuses both a malformed name and a number below
    // the range.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The COM name of a device found on this system, or empty.
QString comNameOf(const QSerialPortInfo& info)
{
    {
        const QMutexLocker guard(&mapLock());
        // The table is keyed by COM name, so finding the name of a device means walking it. When
        // two names share a device, hash order decides which one is given.
        for (auto it = mappedPorts().cbegin(); it != mappedPorts().cend(); ++it)
            if (it.value() == info.systemLocation())
                return it.key();
    }
#ifdef Q_OS_WIN
    return comNumber(info.portName().toUpper()) > 0 ? info.portName().toUpper() : QString();
#else
    static const QRegularExpression device(QStringLiteral("^/dev/tty(S|USB|ACM)(\\d+)$"));
    const QRegularExpressionMatch match = device.match(info.systemLocation());
    if (!match.hasMatch())
        return {};
    const int index = match.captured(2).toInt();
    const QString kind = match.captured(1);
    // The inverse of the rule in serialDevicePath: ttyS0 gives COM1, ttyUSB3 gives COM104, ttyACM5
    // gives COM206. Both must change together.
    const int number = kind == u"S" ? index + 1 : kind == u"USB" ? index + 101 : index + 201;
    // Without the limit of 100 devices per kind, ttyUSB100 would become COM201, the name that
    // belongs to ttyACM0.
    const bool fits = kind == u"ACM" ? number <= 999 : index < 100;
    return fits ? QStringLiteral("COM%1").arg(number) : QString();
#endif
}

} // namespace

QString serialParityLabel(SerialParity parity)
{
    switch (parity) {
    case SerialParity::odd:
        return QStringLiteral("Impaire");
    case SerialParity::even:
        return QStringLiteral("Paire");
    case SerialParity::none:
        break;
    }
    return QStringLiteral("Aucune");
}

QString serialParityName(SerialParity parity)
{
    switch (parity) {
    case SerialParity::odd:
        return QStringLiteral("odd");
    case SerialParity::even:
        return QStringLiteral("even");
    case SerialParity::none:
        break;
    }
    return QStringLiteral("none");
}

QString serialDevicePath(const QString& comName)
{
    const QString name = comName.trimmed().toUpper();
    const int number = comNumber(name);
    if (number == 0)
        return {};
    {
        // The lock covers the lookup and the copy of the path, since mapSerialPort may change the
        // table from another thread.
        const QMutexLocker guard(&mapLock());
        const auto found = mappedPorts().constFind(name);
        if (found != mappedPorts().constEnd())
            return found.value();
    }
#ifdef Q_OS_WIN
    return name;
#else
    if (number <= 100)
        return QStringLiteral("/dev/ttyS%1").arg(number - 1);
    if (number <= 200)
        return QStringLiteral("/dev/ttyUSB%1").arg(number - 101);
    return QStringLiteral("/dev/ttyACM%1").arg(number - 201);
#endif
}

void mapSerialPort(const QString& comName, const QString& devicePath)
{
    const QMutexLocker guard(&mapLock());
    const QString name = comName.trimmed().toUpper();
    if (devicePath.isEmpty())
        mappedPorts().remove(name);
    else
        mappedPorts().insert(name, devicePath);
}

SerialConnection::SerialConnection(std::unique_ptr<QSerialPort> port, QString name)
    : m_port(std::move(port))
    , m_name(std::move(name))
{
}

SerialConnection::~SerialConnection()
{
    close();
}

QByteArray SerialConnection::read(int waitMs)
{
    QByteArray bytes;
    if (!m_port)
        return bytes;
    // Data waiting in the driver reaches Qt's buffer only when the port is serviced, and no event
    // loop does that here, hence the wait of zero milliseconds.
    if (waitMs <= 0) {
        // What the device already holds, without waiting for more.
        if (m_port->bytesAvailable() == 0)
            m_port->waitForReadyRead(0);
        return m_port->readAll();
    }
    const QDeadlineTimer deadline(waitMs);
    while (!deadline.hasExpired()) {
        if (m_port->bytesAvailable() == 0) {
            // At least 1 ms is asked for, because the deadline may pass between the loop's test
            // and this call.
            const bool ready = m_port->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
            // A failed device answers at once: the rest of the chunk's time is waited out, so that
            // the weighing's deadline stays a deadline and the worker does not spin.
            if (!ready && m_port->error() != QSerialPort::NoError && m_port->error() != QSerialPort::TimeoutError) {
                QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, deadline.remainingTime())));
                break;
            }
            if (!ready)
                continue;
        }
        const QByteArray chunk = m_port->readAll();
        if (chunk.isEmpty())
            continue;
        bytes += chunk;
        const char last = chunk.back();
        // Only the last byte of a chunk is tested: "12." keeps the loop going, and a following
        // "5\r\n" ends it. If a chunk stops at CR, an LF arriving later is left for the next read.
        if (last == '\x03' || last == '\n' || last == '\r')
            break;
    }
    return bytes;
}

void SerialConnection::write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    // A closed connection has no port and fails with the same exception as a device that refuses
    // the bytes.
    if (!m_port || m_port->write(bytes) < 0 || !m_port->waitForBytesWritten(500))
        throw BusinessException(tr(QStringLiteral("Envoi impossible sur le port {a}."), { { QStringLiteral("a"), m_name } }));
}

void SerialConnection::close()
{
    if (!m_port)
        return;
    m_port->close();
    // The null pointer is the mark of a closed connection: read then gives nothing, and a second
    // close returns at once.
    m_port.reset();
}

std::unique_ptr<SerialConnection> openSerial(const SerialSettings& settings)
{
    const QString name = settings.port.trimmed().toUpper();
    if (comNumber(name) == 0)
        throw ValidationException(tr(QStringLiteral("Port série invalide : « {a} »."), { { QStringLiteral("a"), settings.port } }));
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(serialDevicePath(name));
    if (!port->open(QIODevice::ReadWrite))
        throw BusinessException(tr(QStringLiteral("Port {a} indisponible : vérifiez le câble, le pilote, et qu'aucun autre "
                                                  "logiciel ne l'utilise."),
                                   { { QStringLiteral("a"), name } }));
    const auto parity = settings.parity == SerialParity::odd  ? QSerialPort::OddParity
                      : settings.parity == SerialParity::even ? QSerialPort::EvenParity
                                                              : QSerialPort::NoParity;
    const bool dataBitsKnown = settings.dataBits >= 5 && settings.dataBits <= 8;
    // The settings are applied to the open port, so each setter reports whether the device took
    // the value. The chain stops at the first refusal, and the data bits are range-checked before
    // the cast to the enum.
    const bool accepted = settings.baud > 0 && dataBitsKnown && port->setBaudRate(settings.baud)
        && port->setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits)) && port->setParity(parity)
        && port->setStopBits(settings.stopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop)
        && port->setFlowControl(QSerialPort::NoFlowControl);
    if (!accepted) {
        port->close();
        throw BusinessException(tr(QStringLiteral("Réglages refusés par le port {a} (vitesse {b})."),
                                   { { QStringLiteral("a"), name }, { QStringLiteral("b"), settings.baud } }));
    }
    // Some devices (a pseudo-terminal) have no modem lines: their refusal changes nothing.
    port->setDataTerminalReady(true);
    port->setRequestToSend(true);
    // A refused modem line can leave an error on the port, which read would take for a failed
    // device. The queues are then cleared so that the first read does not return bytes from before
    // the opening.
    port->clearError();
    port->clear(QSerialPort::AllDirections);
    return std::make_unique<SerialConnection>(std::move(port), name);
}

QStringList serialPorts()
{
    // Keyed by number, the map sorts COM2 before COM10, which text order would reverse, and keeps
    // the first name found for a number.
    std::map<int, QString> byNumber;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString name = comNameOf(info);
        if (!name.isEmpty())
            byNumber.emplace(comNumber(name), name);
    }
    QStringList names;
    for (const auto& [number, name] : byNumber)
        names << name;
    return names;
}
