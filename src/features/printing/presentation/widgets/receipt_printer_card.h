#pragma once

// The settings card of this computer's printers, one per offered role: connection, Windows
// printer or network address, ESC/POS character set and width, cut, logo and drawer for
// receipts, automatic printing, and the label printer's language, format and resolution.
//
// Contract
//   - Edits stay on the card until "Enregistrer", which saves every changed role (each in its
//     own transaction); the test buttons print with the values on screen, saved or not.
//   - A test page is sent from a worker thread (runInBackground): test() returns at once, the
//     test buttons stay disabled until the printer has answered, then "Page d'essai envoyée." or
//     the printer's failure shows as a notice on the card.
//   - The address, port and characters-per-line fields are read into the selected role only
//     when the role is switched, tested or saved; an invalid value abandons that action.
//   - Editing controls need "settings.update"; the role choice, the printer list refresh and
//     the tests do not.

#include "features/printing/data/receipt_printer_service.h"

#include <QFrame>
#include <QList>
#include <QStringList>

#include <array>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SegmentedControl;

class ReceiptPrinterCard final : public QFrame
{
    Q_OBJECT
public:
    ReceiptPrinterCard(AppContext& context, QWidget* parent);

    PrinterRole selectedRole() const { return m_selected; }
    const PrinterConfig& configOf(PrinterRole role) const { return m_configs[size_t(role)]; }
    const QList<PrinterRole>& changedRoles() const { return m_changed; }
    QList<PrinterRole> offeredRoles() const { return m_offered; }

    // The actions of the card's controls, for the buttons and the role choice.
    void selectRole(PrinterRole role);
    void save();
    void test(bool drawer);
    void refreshPrinters();

signals:
    // Every changed role was saved: whoever keeps a printer configuration (the till) reads it again.
    void printersSaved();

private:
    bool readFields(bool markChanged);
    void fillFields();
    void edit(const std::function<void(PrinterConfig&)>& change);
    void markChanged(PrinterRole role);
    void updateOffered();
    void refresh();
    void endTest();

    AppContext& m_context;
    std::array<PrinterConfig, 4> m_configs;
    QList<PrinterRole> m_changed;
    PrinterRole m_selected = PrinterRole::receipt;
    QList<PrinterRole> m_offered { PrinterRole::receipt };
    QStringList m_installed;
    bool m_busy = false;
    bool m_editable = false;

    QVBoxLayout* m_roleBox;
    SegmentedControl* m_roles = nullptr;
    QLabel* m_connectionLabel;
    QComboBox* m_connection;
    QWidget* m_windowsBox;
    QLineEdit* m_printerName;
    QLabel* m_printerLabel;
    QComboBox* m_printerChoice;
    QToolButton* m_refresh;
    QWidget* m_networkBox;
    QLineEdit* m_address;
    QLineEdit* m_port;
    QWidget* m_labelBox;
    QComboBox* m_language;
    QWidget* m_formatBox;
    QComboBox* m_format;
    SegmentedControl* m_dpi;
    QWidget* m_escposBox;
    QComboBox* m_charset;
    QLineEdit* m_columns;
    QCheckBox* m_cut;
    QWidget* m_receiptBox;
    QCheckBox* m_logo;
    QCheckBox* m_drawerOnCash;
    SegmentedControl* m_drawerPin;
    QCheckBox* m_autoPrint;
    QPushButton* m_testPage;
    QPushButton* m_testDrawer;
    QPushButton* m_save = nullptr;
};
