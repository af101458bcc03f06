#pragma once

// Tag labels on this computer's labels printer: the labels role (which may borrow the receipt
// printer), its label language, and the establishment's receipt paper width for ESC/POS labels.

#include "features/printing/data/print_settings_service.h"
#include "features/printing/data/receipt_printer_service.h"
#include "shared/printing/print_labels.h"

class SettingsLabelPrinter final : public TagLabelPrinter
{
public:
    SettingsLabelPrinter(const ReceiptPrinterService& printers, const PrintSettingsService& settings);

    bool hasPrinter(const AppSession& session) const override;
    void print(const AppSession& session, const QList<TagLabel>& labels, const QString& jobName) const override;

private:
    const ReceiptPrinterService& m_printers;
    const PrintSettingsService& m_settings;
};
