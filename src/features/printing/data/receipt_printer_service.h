#pragma once

// The printers of this computer, one per role (receipts with the cash drawer, kitchen tickets,
// bar tickets, labels), and the sending of bytes, drawer pulses and test pages to them.
//
// Contract
//   - A role's configuration is one `app_settings` row of the establishment, keyed by the role
//     and the computer's id (the `devices` row id, not its short code): "receipt_printer:<id>"
//     or "printer:<role>:<id>". Settings rows are local and never synchronised.
//   - Nothing is cached: every call reads the database afresh, so a saved configuration is used
//     by the next print.
//   - A stored value that is missing, empty, not JSON or JSON of another shape reads as the
//     role's default (per field for a member of the wrong type): one damaged setting never
//     stops printing.
//   - Sending goes through the transport factory given at construction; its failures reach the
//     caller unchanged.

#include "core/database/app_database.h"
#include "core/printing/escpos.h"
#include "core/printing/printer_transport.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"
#include "shared/printing/label_languages.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

struct AppSession;

enum class PrinterRole { receipt, kitchen, bar, labels };
enum class PrinterConnection { none, inherit, windows, network };
enum class ReceiptWidth { mm80, mm58 };
enum class LabelLanguage { escpos, zpl, tspl };

QString printerRoleName(PrinterRole role);
QString printerRoleLabel(PrinterRole role);
// "receipt_printer:" and the computer's id for receipts, else "printer:<role>:<id>".
QString printerRoleKey(PrinterRole role, const QString& computerId);
// The role whose printer `role` borrows when it inherits: kitchen for bar, receipt for kitchen
// and labels; none for receipt.
std::optional<PrinterRole> borrowedRole(PrinterRole role);

QString printerConnectionName(PrinterConnection connection);
QString printerConnectionLabel(PrinterConnection connection);
PrinterConnection parsePrinterConnection(const QString& name);

QString receiptWidthName(ReceiptWidth width);
QString receiptWidthLabel(ReceiptWidth width);
ReceiptWidth parseReceiptWidth(const QString& name);
// 48 characters and 576 printable dots on 80 mm paper, 32 and 384 on 58 mm.
int receiptColumns(ReceiptWidth width);
int receiptDots(ReceiptWidth width);

QString labelLanguageName(LabelLanguage language);
QString labelLanguageLabel(LabelLanguage language);
LabelLanguage parseLabelLanguage(const QString& name);

struct PrinterConfig {
    PrinterConnection connection = PrinterConnection::none;
    QString printerName;
    QString host;
    int port = 9100;
    EscPosCharset charset = EscPosCharset::pc858;
    // Absent: automatic (48 on 80 mm paper, 32 on 58 mm).
    std::optional<int> columns;
    bool cut = true;
    bool drawerOnCash = true;
    int drawerPin = 2;
    bool printLogo = true;
    bool autoPrint = true;
    LabelLanguage labelLanguage = LabelLanguage::escpos;
    LabelSize labelSize;
    int labelDpi = 203;

    bool operator==(const PrinterConfig&) const = default;

    // A printer is attached: the spooler or the network.
    bool isAttached() const { return connection == PrinterConnection::windows || connection == PrinterConnection::network; }
    int columnsFor(ReceiptWidth width) const { return columns.value_or(receiptColumns(width)); }

    // The fourteen keys in their stored order, "columns" null when automatic.
    nlohmann::ordered_json toJson() const;
    // Missing, null or wrongly typed members take their default; a value that is not an object
    // gives every default.
    static PrinterConfig fromJson(const nlohmann::ordered_json& json);
    // The configuration of a role without stored row: connection none for receipts, inherit
    // for the other roles.
    static PrinterConfig defaultFor(PrinterRole role);
};

using PrinterTransportFactory = std::function<std::unique_ptr<PrinterTransport>(const PrinterConfig&)>;

// A network transport (host, port, 5 s) for `network`, the spooler transport with the printer
// name for every other connection.
std::unique_ptr<PrinterTransport> defaultTransport(const PrinterConfig& config);

class ReceiptPrinterService final
{
public:
    explicit ReceiptPrinterService(AppDatabase& database, PrinterTransportFactory transports = defaultTransport,
                                   SystemClock clock = {});

    // The stored configuration of exactly that role, or its default; a stored "inherit" on the
    // receipt role reads as none.
    PrinterConfig load(const QString& establishmentId, const QString& computerId, PrinterRole role) const;
    // `load`, following borrowed printers; the result keeps the asking role's own autoPrint.
    PrinterConfig resolve(const QString& establishmentId, const QString& computerId, PrinterRole role) const;
    PrinterConfig current(const AppSession& session, PrinterRole role = PrinterRole::receipt) const;

    // Stores one role's configuration for the session's computer and audits "printer_settings"
    // on the device with {"role", …the fourteen keys}, in one transaction. Requires
    // "settings.update" (PermissionDeniedException before anything is written).
    void save(const AppSession& session, const PrinterConfig& config, PrinterRole role);

    // Hands the bytes to the configuration's transport under `jobName`.
    void send(const PrinterConfig& config, const QByteArray& bytes, const QString& jobName) const;

    // Pulses the drawer behind the receipt printer and audits "cash_drawer_opened" with the
    // trimmed reason ({} when blank), after a successful send only. Requires "cash.create";
    // refuses without an attached receipt printer: ValidationException "Aucune imprimante de
    // tickets n'est raccordée à ce poste : le tiroir s'ouvre par l'imprimante.".
    void openDrawer(const AppSession& session, const QString& reason);

    // Prints a test page (ESC/POS) or a test label (ZPL, TSPL) with an already resolved
    // configuration; `drawer` adds the drawer pulse to an ESC/POS page.
    void testPage(const AppSession& session, const PrinterConfig& config, ReceiptWidth width, bool drawer,
                  const QString& roleLabel) const;

    // The labels in the configuration's label language.
    static QByteArray labelBytes(const PrinterConfig& config, const QList<TagLabel>& labels, ReceiptWidth width);
    // The bytes of the test page of `testPage` (without sending).
    static QByteArray testPageBytes(const AppSession& session, const PrinterConfig& config, ReceiptWidth width,
                                    bool drawer, const QString& roleLabel);

private:
    AppDatabase& m_database;
    PrinterTransportFactory m_transports;
    AuditLogger m_logger;
};
