/*
 * Converts an establishment's print choices to one JSON value and back, and stores that value
 * together with an audit entry. Loading works in layers: the struct's own defaults, then the
 * footer typed at set-up, then the saved JSON on top. Enumerations are stored by name, so the name
 * functions and their parsers together define the stored format.
 */
#include "features/printing/data/print_settings_service.h"

#include "core/database/app_settings.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/json_fields.h"

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// These words are what gets stored. Changing one makes settings saved under the old word read back
// as none.
QString autoPrintName(AutoPrint value)
{
    switch (value) {
    case AutoPrint::none: return QStringLiteral("none");
    case AutoPrint::receipt: return QStringLiteral("receipt");
    case AutoPrint::invoice: return QStringLiteral("invoice");
    }
    return QStringLiteral("none");
}

QString autoPrintLabel(AutoPrint value)
{
    switch (value) {
    case AutoPrint::none: return tr(QStringLiteral("Ne rien imprimer"));
    case AutoPrint::receipt: return tr(QStringLiteral("Ticket de caisse"));
    case AutoPrint::invoice: return tr(QStringLiteral("Facture A4"));
    }
    return {};
}

// Searches through autoPrintName, so writing and reading share one table. A new enumerator has to
// join this list as well, or its stored name would read as none.
AutoPrint parseAutoPrint(const QString& name)
{
    for (AutoPrint value : { AutoPrint::none, AutoPrint::receipt, AutoPrint::invoice })
        if (autoPrintName(value) == name)
            return value;
    return AutoPrint::none;
}

Json PrintSettings::toJson() const
{
    Json json;
    json["receiptWidth"] = receiptWidthName(receiptWidth).toStdString();
    json["receiptFooter"] = receiptFooter.toStdString();
    json["invoiceFooter"] = invoiceFooter ? Json(invoiceFooter->toStdString()) : Json(nullptr);
    json["autoPrint"] = autoPrintName(autoPrint).toStdString();
    json["showLogoOnReceipt"] = showLogoOnReceipt;
    return json;
}

PrintSettings PrintSettings::fromJson(const Json& json, const PrintSettings& defaults)
{
    PrintSettings settings = defaults;
    if (!json.is_object())
        return settings;
    // An absent width reaches the parser as an empty name and comes out as mm80, the value
    // PrintSettings starts with.
    settings.receiptWidth = parseReceiptWidth(jsonText(json, "receiptWidth").value_or(QString()));
    settings.receiptFooter = jsonText(json, "receiptFooter").value_or(settings.receiptFooter);
    // No fallback here: null is how toJson writes "no invoice footer", so it has to read back as
    // absent.
    settings.invoiceFooter = jsonText(json, "invoiceFooter");
    settings.autoPrint = parseAutoPrint(jsonText(json, "autoPrint").value_or(QString()));
    settings.showLogoOnReceipt = jsonFlag(json, "showLogoOnReceipt").value_or(settings.showLogoOnReceipt);
    return settings;
}

PrintSettings PrintSettings::fromJson(const Json& json)
{
    return fromJson(json, PrintSettings {});
}

PrintSettingsService::PrintSettingsService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_logger(database, clock)
{
}

PrintSettings PrintSettingsService::load(const QString& establishmentId) const
{
    const AppSettings settings(m_database);
    // The receipt message typed at set-up is the receipts' own until the settings say otherwise.
    PrintSettings defaults;
    // The set-up footer goes into the defaults before the JSON is applied, so a footer saved in
    // the settings wins over it. A blank one is passed over, leaving the built-in text.
    const std::optional<QString> footer = settings.read(QString::fromLatin1(setupFooterKey), establishmentId);
    if (footer && !footer->trimmed().isEmpty())
        defaults.receiptFooter = *footer;
    const std::optional<Json> json = settings.readJson(QString::fromLatin1(settingsKey), establishmentId);
    return json ? PrintSettings::fromJson(*json, defaults) : defaults;
}

void PrintSettingsService::save(const AppSession& session, const PrintSettings& settings)
{
    session.require(QStringLiteral("settings.update"));
    const Json json = settings.toJson();
    m_database.transaction([&] {
        AppSettings(m_database).write(QString::fromLatin1(settingsKey), QString::fromStdString(json.dump()),
                                      session.establishment.id);
        m_logger.log(session, QStringLiteral("print_settings"), QStringLiteral("establishment"),
                     { .entityId = session.establishment.id, .newValues = json });
    });
}
