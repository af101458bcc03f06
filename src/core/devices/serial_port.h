#pragma once

// A small, blocking serial-port interface over Qt SerialPort, for the till scale.
//
// Ports are named as on Windows ("COM1" … "COM999"), whatever the system: on Windows the name is
// the device's own; elsewhere a COM name stands for a device by a fixed rule
//   COM1 … COM100    /dev/ttyS0 … /dev/ttyS99
//   COM101 … COM200  /dev/ttyUSB0 … /dev/ttyUSB99
//   COM201 … COM999  /dev/ttyACM0 … /dev/ttyACM798
// unless mapSerialPort gave it another device (tests map a pseudo-terminal).
//
// Every call blocks its thread: the scale opens, reads and writes on a background worker. A
// connection is used by the thread that opened it only and is closed exactly once (closing it
// again, or destroying it, does nothing more).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QSerialPort;

enum class SerialParity { none, odd, even };

// "Aucune", "Impaire", "Paire": shown untranslated.
QString serialParityLabel(SerialParity parity);
// "none", "odd", "even".
QString serialParityName(SerialParity parity);

struct SerialSettings {
    QString port = QStringLiteral("COM1");  // as chosen by the user
    int baud = 9600;
    int dataBits = 8;
    SerialParity parity = SerialParity::none;
    int stopBits = 1;  // 2: two stop bits; any other value: one

    bool operator==(const SerialSettings&) const = default;
};

class SerialConnection final
{
public:
    SerialConnection(std::unique_ptr<QSerialPort> port, QString name);
    ~SerialConnection();
    SerialConnection(const SerialConnection&) = delete;
    SerialConnection& operator=(const SerialConnection&) = delete;

    // One chunk: what arrives within `waitMs` (400 ms unless told; 0 takes only what is already
    // there), ending early after a chunk whose last byte is ETX (0x03), LF or CR. Nothing when the
    // scale sent nothing or the device failed (a failed device is waited out to the deadline,
    // never polled in a loop). Never throws.
    QByteArray read(int waitMs = 400);
    // No bytes: nothing is done. Otherwise written within 500 ms, else BusinessException
    // "Envoi impossible sur le port {a}.".
    void write(const QByteArray& bytes);
    void close();

    // The port's normalised name ("COM3").
    const QString& name() const { return m_name; }

private:
    std::unique_ptr<QSerialPort> m_port;
    QString m_name;
};

// Opens the port named in `settings` (trimmed, upper case) with its line settings, both queues
// cleared. Refuses, leaving nothing open:
//   - a name other than COM and one to three digits: ValidationException
//     "Port série invalide : « {a} »." quoting the name as typed;
//   - a device that cannot be opened (absent, or held by another program or weighing):
//     BusinessException "Port {a} indisponible : vérifiez le câble, le pilote, et qu'aucun autre
//     logiciel ne l'utilise.";
//   - a line setting the device refuses: BusinessException "Réglages refusés par le port {a}
//     (vitesse {b}).".
// The modem lines (DTR, RTS) are raised when the device allows it; a refusal there is ignored.
std::unique_ptr<SerialConnection> openSerial(const SerialSettings& settings);

// The COM names of the serial devices present, each once, by number (COM2 before COM10).
QStringList serialPorts();

// The device a COM name stands for: the mapped one, else the fixed rule (the name itself on
// Windows). Empty for a name outside COM1 … COM999.
QString serialDevicePath(const QString& comName);
// Makes `comName` stand for `devicePath` (a table of this process); an empty path removes it.
void mapSerialPort(const QString& comName, const QString& devicePath);
