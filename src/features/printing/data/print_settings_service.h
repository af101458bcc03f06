#pragma once

// The establishment's choices about printed sale documents: receipt paper width, receipt and
// invoice footers, what to print after a sale and the receipt logo. One JSON value in
// `app_settings` ("print_settings" of the establishment), shared by all its computers.
//
// Contract
//   - Nothing is cached: every reader loads afresh, so a save applies to the next document.
//   - A stored value that is missing, empty, not JSON or JSON of another shape reads as the
//     defaults (per field for a member of the wrong type), so a damaged value never blocks
//     printing.
//   - Footers are kept as typed; documents print them trimmed and only when not blank.

#include "core/database/app_database.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"
#include "features/printing/data/receipt_printer_service.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

struct AppSession;

enum class AutoPrint { none, receipt, invoice };

QString autoPrintName(AutoPrint value);
QString autoPrintLabel(AutoPrint value);
// An unknown or missing name gives none.
AutoPrint parseAutoPrint(const QString& name);

struct PrintSettings {
    ReceiptWidth receiptWidth = ReceiptWidth::mm80;
    QString receiptFooter = QStringLiteral("Merci de votre visite !");
    // Absent: none; once set, the card stores an empty text rather than going back to none.
    std::optional<QString> invoiceFooter;
    AutoPrint autoPrint = AutoPrint::none;
    bool showLogoOnReceipt = true;

    bool operator==(const PrintSettings&) const = default;

    // The five keys in their stored order, "invoiceFooter" null when there is none.
    nlohmann::ordered_json toJson() const;
    // Missing, null or wrongly typed members take their value in `defaults`; a value that is not
    // an object gives `defaults` whole.
    static PrintSettings fromJson(const nlohmann::ordered_json& json, const PrintSettings& defaults);
    // The same over the usual defaults.
    static PrintSettings fromJson(const nlohmann::ordered_json& json);
};

class PrintSettingsService final
{
public:
    static constexpr const char* settingsKey = "print_settings";
    // The receipt message typed in the first-run wizard, stored by the set-up per establishment.
    static constexpr const char* setupFooterKey = "receipt_footer";

    explicit PrintSettingsService(AppDatabase& database, SystemClock clock = {});

    // The establishment's settings; until they are first saved, or where the saved ones lack a
    // footer, the receipt footer is the one typed at set-up ("receipt_footer") unless that one is
    // blank, else "Merci de votre visite !".
    PrintSettings load(const QString& establishmentId) const;
    // Stores the settings for the session's establishment and audits "print_settings" on the
    // establishment with the same JSON, in one transaction. Requires "settings.update"
    // (PermissionDeniedException before anything is written).
    void save(const AppSession& session, const PrintSettings& settings);

private:
    AppDatabase& m_database;
    AuditLogger m_logger;
};
