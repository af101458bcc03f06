#pragma once

// The settings card of the establishment's print settings: receipt roll width, what to print
// after a sale, the receipt logo, and the receipt and invoice footers. Changes stay on the card
// until "Enregistrer"; without "settings.update" the card is read-only and has no save button.

#include "features/printing/data/print_settings_service.h"

#include <QFrame>

class AppContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SegmentedControl;

class PrintSettingsCard final : public QFrame
{
    Q_OBJECT
public:
    PrintSettingsCard(AppContext& context, QWidget* parent);

    const PrintSettings& settings() const { return m_settings; }
    // Saves through runGuarded; on success the save button waits for the next change.
    void save();

private:
    void change(const std::function<void(PrintSettings&)>& edit);

    AppContext& m_context;
    PrintSettings m_settings;
    SegmentedControl* m_width;
    QComboBox* m_autoPrint;
    QCheckBox* m_logo;
    QLineEdit* m_receiptFooter;
    QPlainTextEdit* m_invoiceFooter;
    QPushButton* m_save = nullptr;
};
