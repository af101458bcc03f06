/*
 * Prints tag labels by resolving the labels role to a printer configuration, encoding the labels
 * for it and sending the bytes.
 */
#include "features/printing/data/label_printer.h"

#include "core/security/app_session.h"

SettingsLabelPrinter::SettingsLabelPrinter(const ReceiptPrinterService& printers, const PrintSettingsService& settings)
    : m_printers(printers)
    , m_settings(settings)
{
}

bool SettingsLabelPrinter::hasPrinter(const AppSession& session) const
{
    return m_printers.current(session, PrinterRole::labels).isAttached();
}

void SettingsLabelPrinter::print(const AppSession& session, const QList<TagLabel>& labels, const QString& jobName) const
{
    const PrinterConfig config = m_printers.current(session, PrinterRole::labels);
    // Only the ESC/POS branch of labelBytes uses this width; ZPL and TSPL take size and dpi from
    // the configuration.
    const ReceiptWidth width = m_settings.load(session.establishment.id).receiptWidth;
    m_printers.send(config, ReceiptPrinterService::labelBytes(config, labels, width), jobName);
}
