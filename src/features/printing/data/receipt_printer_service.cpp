/*
 * Stores one printer configuration per role and computer, works out which printer a role ends up
 * using, and builds and sends the bytes for drawer pulses, test pages and labels. load reads a
 * role's own entry, resolve follows "inherit" from role to role, and current does so for the
 * session's establishment and computer. Bytes leave through send, which asks the transport factory
 * for a transport matching the configuration. save and openDrawer check a permission before doing
 * anything else, and both leave an audit entry.
 */
#include "features/printing/data/receipt_printer_service.h"

#include "core/database/app_settings.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/json_fields.h"
#include "shared/printing/tag_labels_escpos.h"

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// These names are part of the settings keys built by printerRoleKey, so renaming one would cut a
// computer off from the configuration already saved for that role.
QString printerRoleName(PrinterRole role)
{
    switch (role) {
    case PrinterRole::receipt: return QStringLiteral("receipt");
    case PrinterRole::kitchen: return QStringLiteral("kitchen");
    case PrinterRole::bar: return QStringLiteral("bar");
    case PrinterRole::labels: return QStringLiteral("labels");
    }
    return QStringLiteral("receipt");
}

QString printerRoleLabel(PrinterRole role)
{
    switch (role) {
    case PrinterRole::receipt: return tr(QStringLiteral("Tickets de caisse"));
    case PrinterRole::kitchen: return tr(QStringLiteral("Bons de cuisine"));
    case PrinterRole::bar: return tr(QStringLiteral("Bons de bar"));
    case PrinterRole::labels: return tr(QStringLiteral("Étiquettes"));
    }
    return {};
}

// The receipt role has its own key form, without a role name. For a computer "pc1", receipt gives
// "receipt_printer:pc1" and bar gives "printer:bar:pc1".
QString printerRoleKey(PrinterRole role, const QString& computerId)
{
    if (role == PrinterRole::receipt)
        return QStringLiteral("receipt_printer:") + computerId;
    return QStringLiteral("printer:") + printerRoleName(role) + QLatin1Char(':') + computerId;
}

// Bar borrows from kitchen, kitchen and labels borrow from receipt, and receipt borrows from
// nobody. resolve recurses along these links, so they must stay free of cycles or it would not
// end.
std::optional<PrinterRole> borrowedRole(PrinterRole role)
{
    switch (role) {
    case PrinterRole::receipt: return std::nullopt;
    case PrinterRole::bar: return PrinterRole::kitchen;
    case PrinterRole::kitchen:
    case PrinterRole::labels: return PrinterRole::receipt;
    }
    return std::nullopt;
}

QString printerConnectionName(PrinterConnection connection)
{
    switch (connection) {
    case PrinterConnection::none: return QStringLiteral("none");
    case PrinterConnection::inherit: return QStringLiteral("inherit");
    case PrinterConnection::windows: return QStringLiteral("windows");
    case PrinterConnection::network: return QStringLiteral("network");
    }
    return QStringLiteral("none");
}

QString printerConnectionLabel(PrinterConnection connection)
{
    switch (connection) {
    case PrinterConnection::none: return tr(QStringLiteral("Aucune (visionneuse PDF)"));
    case PrinterConnection::inherit: return tr(QStringLiteral("Même imprimante que …"));
    case PrinterConnection::windows: return tr(QStringLiteral("Imprimante installée sur le poste (USB)"));
    case PrinterConnection::network: return tr(QStringLiteral("Imprimante réseau (adresse IP)"));
    }
    return {};
}

// Unknown text gives none, not inherit: a kitchen entry whose connection cannot be read does not
// start printing on the receipt printer.
PrinterConnection parsePrinterConnection(const QString& name)
{
    for (PrinterConnection connection : { PrinterConnection::none, PrinterConnection::inherit, PrinterConnection::windows,
                                          PrinterConnection::network })
        if (printerConnectionName(connection) == name)
            return connection;
    return PrinterConnection::none;
}

QString receiptWidthName(ReceiptWidth width)
{
    return width == ReceiptWidth::mm58 ? QStringLiteral("mm58") : QStringLiteral("mm80");
}

QString receiptWidthLabel(ReceiptWidth width)
{
    return width == ReceiptWidth::mm58 ? QStringLiteral("58 mm") : QStringLiteral("80 mm");
}

// Any text other than "mm58", the empty one included, reads as mm80.
ReceiptWidth parseReceiptWidth(const QString& name)
{
    return name == QStringLiteral("mm58") ? ReceiptWidth::mm58 : ReceiptWidth::mm80;
}

int receiptColumns(ReceiptWidth width)
{
    return width == ReceiptWidth::mm58 ? 32 : 48;
}

// Both widths come to 12 dots per column of receiptColumns: 384 / 32 and 576 / 48. Keep the two
// functions in step when changing either.
int receiptDots(ReceiptWidth width)
{
    return width == ReceiptWidth::mm58 ? 384 : 576;
}

QString labelLanguageName(LabelLanguage language)
{
    switch (language) {
    case LabelLanguage::escpos: return QStringLiteral("escpos");
    case LabelLanguage::zpl: return QStringLiteral("zpl");
    case LabelLanguage::tspl: return QStringLiteral("tspl");
    }
    return QStringLiteral("escpos");
}

QString labelLanguageLabel(LabelLanguage language)
{
    switch (language) {
    case LabelLanguage::escpos: return tr(QStringLiteral("ESC/POS (imprimante de tickets)"));
    case LabelLanguage::zpl: return tr(QStringLiteral("ZPL (Zebra et compatibles)"));
    case LabelLanguage::tspl: return tr(QStringLiteral("TSPL (TSC, Xprinter, Gprinter…)"));
    }
    return {};
}

// Unknown or missing text gives escpos, so an entry without a label language is handled as a
// ticket printer by labelBytes and testPageBytes.
LabelLanguage parseLabelLanguage(const QString& name)
{
    for (LabelLanguage language : { LabelLanguage::escpos, LabelLanguage::zpl, LabelLanguage::tspl })
        if (labelLanguageName(language) == name)
            return language;
    return LabelLanguage::escpos;
}

Json PrinterConfig::toJson() const
{
    Json json;
    json["connection"] = printerConnectionName(connection).toStdString();
    json["printerName"] = printerName.toStdString();
    json["host"] = host.toStdString();
    json["port"] = port;
    json["charset"] = escPosCharsetName(charset).toStdString();
    // Null stands for "no column count chosen", which is distinct from any saved number; fromJson
    // leaves the optional empty for it.
    json["columns"] = columns ? Json(*columns) : Json(nullptr);
    json["cut"] = cut;
    json["drawerOnCash"] = drawerOnCash;
    json["drawerPin"] = drawerPin;
    json["printLogo"] = printLogo;
    json["autoPrint"] = autoPrint;
    json["labelLanguage"] = labelLanguageName(labelLanguage).toStdString();
    json["labelSize"] = labelSize.key().toStdString();
    json["labelDpi"] = labelDpi;
    return json;
}

PrinterConfig PrinterConfig::fromJson(const Json& json)
{
    const PrinterConfig defaults;
    if (!json.is_object())
        return defaults;
    PrinterConfig config;
    // An entry without a connection becomes none here, whatever the role. The role's own default
    // from defaultFor applies only when load finds no JSON object at all.
    config.connection = parsePrinterConnection(jsonText(json, "connection").value_or(QString()));
    config.printerName = jsonText(json, "printerName").value_or(defaults.printerName);
    config.host = jsonText(json, "host").value_or(defaults.host);
    config.port = jsonInt(json, "port").value_or(defaults.port);
    config.charset = parseEscPosCharset(jsonText(json, "charset").value_or(QString()));
    // Any saved integer replaces the default; one beyond an int reads as 0.
    if (const auto columns = json.find("columns"); columns != json.end() && columns->is_number_integer())
        config.columns = jsonInt(json, "columns").value_or(0);
    config.cut = jsonFlag(json, "cut").value_or(defaults.cut);
    config.drawerOnCash = jsonFlag(json, "drawerOnCash").value_or(defaults.drawerOnCash);
    config.drawerPin = jsonInt(json, "drawerPin").value_or(defaults.drawerPin);
    config.printLogo = jsonFlag(json, "printLogo").value_or(defaults.printLogo);
    config.autoPrint = jsonFlag(json, "autoPrint").value_or(defaults.autoPrint);
    config.labelLanguage = parseLabelLanguage(jsonText(json, "labelLanguage").value_or(QString()));
    config.labelSize = LabelSize::parse(jsonText(json, "labelSize").value_or(QString()));
    config.labelDpi = jsonInt(json, "labelDpi").value_or(defaults.labelDpi);
    return config;
}

// Roles other than receipt start out borrowing, so on a computer where only the receipt printer
// has been set up, kitchen, bar and labels resolve to that printer.
PrinterConfig PrinterConfig::defaultFor(PrinterRole role)
{
    PrinterConfig config;
    config.connection = role == PrinterRole::receipt ? PrinterConnection::none : PrinterConnection::inherit;
    return config;
}

// Everything but network goes to the spooler under printerName, none and inherit included. Pass a
// resolved configuration: an inheriting one still carries its own name and host, not the lender's.
std::unique_ptr<PrinterTransport> defaultTransport(const PrinterConfig& config)
{
    if (config.connection == PrinterConnection::network)
        return std::make_unique<NetworkPrinterTransport>(config.host, config.port, NetworkPrinterTransport::defaultTimeout);
    return std::make_unique<SpoolerPrinterTransport>(config.printerName);
}

ReceiptPrinterService::ReceiptPrinterService(AppDatabase& database, PrinterTransportFactory transports, SystemClock clock)
    : m_database(database)
    , m_transports(std::move(transports))
    , m_logger(database, clock)
{
}

PrinterConfig ReceiptPrinterService::load(const QString& establishmentId, const QString& computerId, PrinterRole role) const
{
    const std::optional<Json> json = AppSettings(m_database).readJson(printerRoleKey(role, computerId), establishmentId);
    if (!json || !json->is_object())
        return PrinterConfig::defaultFor(role);
    PrinterConfig config = PrinterConfig::fromJson(*json);
    // Receipt has no lender, so a stored inherit could not lead to a printer; it is read as none.
    if (role == PrinterRole::receipt && config.connection == PrinterConnection::inherit)
        config.connection = PrinterConnection::none;
    return config;
}

// Follows the lenders until a role has a connection of its own. With bar and kitchen both on
// inherit and receipt on network, bar asks kitchen, kitchen asks receipt, and receipt's
// configuration comes back through both calls.
PrinterConfig ReceiptPrinterService::resolve(const QString& establishmentId, const QString& computerId, PrinterRole role) const
{
    const PrinterConfig own = load(establishmentId, computerId, role);
    const std::optional<PrinterRole> lender = borrowedRole(role);
    if (own.connection != PrinterConnection::inherit || !lender)
        return own;
    PrinterConfig borrowed = resolve(establishmentId, computerId, *lender);
    // Only autoPrint stays the borrower's own; the rest, such as charset, cut and label language,
    // describes the physical printer and comes from the lender. As each level of the recursion
    // sets it again, the role first asked for has the last word.
    borrowed.autoPrint = own.autoPrint;
    return borrowed;
}

PrinterConfig ReceiptPrinterService::current(const AppSession& session, PrinterRole role) const
{
    return resolve(session.establishment.id, session.deviceId, role);
}

void ReceiptPrinterService::save(const AppSession& session, const PrinterConfig& config, PrinterRole role)
{
    session.require(QStringLiteral("settings.update"));
    const Json json = config.toJson();
    // The stored JSON does not name its role, which is only in the key, so the audited copy gets
    // it added in front of the same fields.
    Json audited;
    audited["role"] = printerRoleName(role).toStdString();
    for (const auto& [key, value] : json.items())
        audited[key] = value;
    // The setting and its audit entry share one transaction, so neither is meant to be kept
    // without the other.
    m_database.transaction([&] {
        AppSettings(m_database).write(printerRoleKey(role, session.deviceId), QString::fromStdString(json.dump()),
                                      session.establishment.id);
        m_logger.log(session, QStringLiteral("printer_settings"), QStringLiteral("device"),
                     { .entityId = session.deviceId, .newValues = audited });
    });
}

void ReceiptPrinterService::send(const PrinterConfig& config, const QByteArray& bytes, const QString& jobName) const
{
    // The transport is obtained for this one job and not kept by the service. An exception from it
    // goes on to the caller.
    m_transports(config)->send(bytes, jobName);
}

// The drawer is driven through the receipt printer, so the role is resolved and must be attached
// first. The audit entry comes after sending: if send throws, no opening is logged.
void ReceiptPrinterService::openDrawer(const AppSession& session, const QString& reason)
{
    session.require(QStringLiteral("cash.create"));
    const PrinterConfig config = current(session, PrinterRole::receipt);
    if (!config.isAttached())
        throw ValidationException(
            tr(QStringLiteral("Aucune imprimante de tickets n'est raccordée à ce poste : le tiroir s'ouvre par l'imprimante.")));
    // No text is laid out here, so the column count has no bearing on the result.
    EscPosBuilder builder(config.charset, 32);
    builder.openDrawer(config.drawerPin);
    send(config, builder.build(), QStringLiteral("OStrel tiroir"));

    // Starting from an explicit object makes a blank reason log as {}; a default-constructed Json
    // would be null.
    Json values = Json::object();
    if (!reason.trimmed().isEmpty())
        values["reason"] = reason.trimmed().toStdString();
    m_logger.log(session, QStringLiteral("cash_drawer_opened"), QStringLiteral("device"),
                 { .entityId = session.deviceId, .newValues = values });
}

// Builds the bytes without sending them. For ZPL or TSPL the test is a single sample label that
// takes the same path as real ones through labelBytes, and `drawer` and `roleLabel` play no part.
QByteArray ReceiptPrinterService::testPageBytes(const AppSession& session, const PrinterConfig& config, ReceiptWidth width,
                                                bool drawer, const QString& roleLabel)
{
    if (config.labelLanguage != LabelLanguage::escpos) {
        const TagLabel label { QStringLiteral("OSTREL-TEST"), tr(QStringLiteral("OStrel — essai")),
                               { session.establishment.name, tr(QStringLiteral("Prix : 12 500 FCFA")) } };
        return labelBytes(config, { label }, width);
    }
    const int columns = config.columnsFor(width);
    EscPosBuilder builder(config.charset, columns);
    builder.text(tr(QStringLiteral("OStrel")),
                 { .align = EscPosAlign::center, .bold = true, .doubleHeight = true, .doubleWidth = true });
    builder.text(tr(QStringLiteral("Page d'essai{a}"), { { QStringLiteral("a"), QStringLiteral(" — ") + roleLabel } }),
                 { .align = EscPosAlign::center });
    builder.text(session.establishment.name, { .align = EscPosAlign::center });
    builder.divider();
    builder.text(tr(QStringLiteral("Accents : é è ê à ç ù ô î ë € « »")));
    builder.row(tr(QStringLiteral("Colonnes")), QString::number(columns));
    builder.row(tr(QStringLiteral("Total")), QStringLiteral("12 500 FCFA"), { .bold = true });
    // A ruler exactly as wide as the line, to show whether the column count fits the paper. The
    // extra repeat covers the remainder of the division: for 32 columns, 32 / 10 + 1 = 4 repeats
    // give 40 characters, cut to 32 and ending in "2"; for 48, 5 repeats give 50, cut to 48 and
    // ending in "8".
    builder.text(QStringLiteral("1234567890").repeated(columns / 10 + 1).left(columns));
    builder.divider();
    builder.barcode128(QStringLiteral("OSTREL-TEST"), 48, receiptDots(width));
    if (drawer)
        builder.openDrawer(config.drawerPin);
    builder.feed();
    if (config.cut)
        builder.cut();
    return builder.build();
}

// Uses the configuration it is given and does not load the stored one, so settings can be tried
// before they are saved.
void ReceiptPrinterService::testPage(const AppSession& session, const PrinterConfig& config, ReceiptWidth width, bool drawer,
                                     const QString& roleLabel) const
{
    // A printer set to a label language gets no drawer pulse, even when the caller asks for one,
    // and its job has a different name.
    const bool label = config.labelLanguage != LabelLanguage::escpos;
    send(config, testPageBytes(session, config, width, drawer && !label, roleLabel),
         label ? QStringLiteral("OStrel essai étiquette") : QStringLiteral("OStrel essai"));
}

QByteArray ReceiptPrinterService::labelBytes(const PrinterConfig& config, const QList<TagLabel>& labels, ReceiptWidth width)
{
    switch (config.labelLanguage) {
    case LabelLanguage::tspl: return tsplLabels(labels, config.labelDpi, config.labelSize);
    case LabelLanguage::zpl: return zplLabels(labels, config.labelDpi, config.labelSize);
    case LabelLanguage::escpos: break;
    }
    // Reached for escpos, where the layout follows the receipt paper: columns and dots derive from
    // the width, while labelDpi and labelSize are not used.
    return tagLabelsEscPos(labels, config.charset, config.columnsFor(width), config.cut, receiptDots(width));
}
