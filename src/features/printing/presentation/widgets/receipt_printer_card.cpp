/*
 * Edits the printer configurations of the four roles for the session's computer, showing one role
 * at a time. m_configs holds a working copy per role and m_changed the roles to store; most
 * controls write to the copy through edit(), after which refresh() derives values and visibility
 * from it again. Address, port and columns work differently: typing only marks the role, and
 * readFields() checks and copies them before a role change, a save or a test. fillFields() must
 * therefore follow a change of m_selected. Test pages go out on a worker while m_busy disables the
 * test and save buttons.
 */
#include "features/printing/presentation/widgets/receipt_printer_card.h"

#include "core/i18n/translation.h"
#include "core/platform/raw_spooler.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "features/printing/data/print_settings_service.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/field_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The constructor loads the roles of this list, and a role's number in the enum is its index in
// m_configs: receipt is 0, labels is 3.
constexpr PrinterRole allRoles[] = { PrinterRole::receipt, PrinterRole::kitchen, PrinterRole::bar, PrinterRole::labels };
// The position in this list links the format combo box to the configuration in both directions:
// picking item 2 stores { 50, 30 }, and refresh() looks the stored size up here.
const QList<LabelSize> labelSizes = { { 40, 30 }, { 50, 25 }, { 50, 30 }, { 58, 40 }, { 60, 40 }, { 100, 50 } };

// For labels placed inside a sentence, such as "Aucune imprimante raccordée pour les {a}.".
QString lowerLabel(PrinterRole role)
{
    return printerRoleLabel(role).toLower();
}

// A labelled control stacked in a small box of its own.
QWidget* stacked(QLabel* label, QWidget* control, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Adding to the layout makes the label and the control children of the new box, whatever
    // parent they were created with, so they show and hide with it.
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

// A failed query of the spooler gives an empty list, the same as no printer installed. refresh()
// answers an empty list by offering a text field for the name, so a printer can still be
// configured.
QStringList listedPrinters()
{
    try {
        return installedPrinters();
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace

// Loads the copies, builds every box for every role, connects the signals and only then lets
// updateOffered(), fillFields() and refresh() settle what is visible. Needs an open session.
// Without "settings.update" there is no save button.
ReceiptPrinterCard::ReceiptPrinterCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_roleBox(new QVBoxLayout)
    , m_connectionLabel(new QLabel(this))
    , m_connection(new QComboBox(this))
    , m_windowsBox(new QWidget(this))
    , m_printerName(new QLineEdit(m_windowsBox))
    , m_printerLabel(new QLabel(::tr(QStringLiteral("Imprimante")), m_windowsBox))
    , m_printerChoice(new QComboBox(m_windowsBox))
    , m_refresh(new QToolButton(m_windowsBox))
    , m_networkBox(new QWidget(this))
    , m_address(new QLineEdit(m_networkBox))
    , m_port(new QLineEdit(m_networkBox))
    , m_labelBox(new QWidget(this))
    , m_language(new QComboBox(m_labelBox))
    , m_formatBox(new QWidget(m_labelBox))
    , m_format(new QComboBox(m_formatBox))
    , m_dpi(new SegmentedControl({ QStringLiteral("203 dpi"), QStringLiteral("300 dpi") }, 0, m_formatBox))
    , m_escposBox(new QWidget(this))
    , m_charset(new QComboBox(m_escposBox))
    , m_columns(new QLineEdit(m_escposBox))
    , m_cut(new QCheckBox(::tr(QStringLiteral("Coupe du papier")), m_escposBox))
    , m_receiptBox(new QWidget(m_escposBox))
    , m_logo(new QCheckBox(::tr(QStringLiteral("Logo sur le ticket")), m_receiptBox))
    , m_drawerOnCash(new QCheckBox(::tr(QStringLiteral("Tiroir à chaque encaissement en espèces")), m_receiptBox))
    , m_drawerPin(new SegmentedControl({ QStringLiteral("2"), QStringLiteral("5") }, 0, m_receiptBox))
    , m_autoPrint(new QCheckBox(this))
    , m_testPage(new QPushButton(::tr(QStringLiteral("Page d'essai")), this))
    , m_testDrawer(new QPushButton(::tr(QStringLiteral("Essai + tiroir")), this))
{
    setObjectName(QStringLiteral("receiptPrinterCard"));
    setProperty("role", "card");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const AppSession& session = context.requireSession();
    m_editable = session.can(QStringLiteral("settings.update"));

    const ReceiptPrinterService& printers = context.service<ReceiptPrinterService>();
    // load() and not resolve(): the card has to show and edit a role's own "inherit", which
    // resolve() would replace by the lender's printer.
    for (PrinterRole role : allRoles)
        m_configs[size_t(role)] = printers.load(session.establishment.id, session.deviceId, role);
    m_installed = listedPrinters();

    auto* title = new QLabel(::tr(QStringLiteral("Imprimantes et tiroir-caisse — poste {a}"),
                                  { { QStringLiteral("a"), session.deviceShortCode } }),
                             this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setProperty("role", "heading");
    auto* explanation = new QLabel(
        ::tr(QStringLiteral("Impression directe sur imprimante thermique (ESC/POS), sans passer par la visionneuse PDF. "
                            "Le tiroir-caisse se branche sur l'imprimante des tickets (prise RJ11) : il s'ouvre à chaque "
                            "encaissement en espèces et à la demande (F10 à la caisse). Réglages propres à cet ordinateur.")),
        this);
    explanation->setObjectName(QStringLiteral("cardExplanation"));
    explanation->setProperty("role", "secondary");
    explanation->setWordWrap(true);

    m_connection->setObjectName(QStringLiteral("connectionChoice"));
    m_printerName->setObjectName(QStringLiteral("printerNameField"));
    m_printerName->setPlaceholderText(QStringLiteral("POS-80"));
    m_printerChoice->setObjectName(QStringLiteral("printerChoice"));
    m_refresh->setObjectName(QStringLiteral("refreshPrintersButton"));
    m_refresh->setToolTip(::tr(QStringLiteral("Actualiser la liste")));
    m_refresh->setIcon(appIcon(AppIconKind::autorenew, AppTheme::light().primary()));
    m_testPage->setIcon(appIcon(AppIconKind::receipt, AppTheme::light().primary()));
    m_testDrawer->setIcon(appIcon(AppIconKind::pointOfSale, AppTheme::light().primary()));
    m_address->setObjectName(QStringLiteral("addressField"));
    m_address->setPlaceholderText(QStringLiteral("192.168.1.100"));
    m_port->setObjectName(QStringLiteral("portField"));
    m_language->setObjectName(QStringLiteral("labelLanguageChoice"));
    // Items follow the enum's order because the slot casts the index to LabelLanguage and
    // refresh() casts back: ZPL is item 1 and value 1.
    for (LabelLanguage language : { LabelLanguage::escpos, LabelLanguage::zpl, LabelLanguage::tspl })
        m_language->addItem(labelLanguageLabel(language));
    m_format->setObjectName(QStringLiteral("labelFormatChoice"));
    for (const LabelSize& size : labelSizes)
        m_format->addItem(QStringLiteral("%1 × %2 mm").arg(size.widthMm).arg(size.heightMm));
    m_dpi->setObjectName(QStringLiteral("labelDpiChoice"));
    m_charset->setObjectName(QStringLiteral("charsetChoice"));
    // PC858 must stay item 0 and ASCII item 1; the slot and refresh() both rely on these
    // positions.
    m_charset->addItem(escPosCharsetLabel(EscPosCharset::pc858));
    m_charset->addItem(escPosCharsetLabel(EscPosCharset::ascii));
    m_columns->setObjectName(QStringLiteral("columnsField"));
    m_columns->setPlaceholderText(::tr(QStringLiteral("auto (48 / 32)")));
    m_cut->setObjectName(QStringLiteral("cutSwitch"));
    m_logo->setObjectName(QStringLiteral("printLogoSwitch"));
    m_drawerOnCash->setObjectName(QStringLiteral("drawerOnCashSwitch"));
    m_drawerPin->setObjectName(QStringLiteral("drawerPinChoice"));
    m_autoPrint->setObjectName(QStringLiteral("autoPrintSwitch"));
    m_testPage->setObjectName(QStringLiteral("testPageButton"));
    m_testDrawer->setObjectName(QStringLiteral("testDrawerButton"));

    // Windows printer.
    auto* windows = new QVBoxLayout(m_windowsBox);
    windows->setContentsMargins(0, 0, 0, 0);
    windows->setSpacing(4);
    auto* nameLabel = fieldLabel(::tr(QStringLiteral("Nom de l'imprimante dans Windows")), m_printerName, m_windowsBox);
    // refresh() finds the label by this name to show or hide it, so the two strings have to change
    // together.
    nameLabel->setObjectName(QStringLiteral("printerNameLabel"));
    m_printerLabel->setProperty("role", "fieldLabel");
    auto* pick = new QHBoxLayout;
    // The typed name and the list share one row; refresh() shows one of them, depending on whether
    // any printer was listed.
    pick->addWidget(m_printerName, 1);
    pick->addWidget(m_printerChoice, 1);
    pick->addWidget(m_refresh);
    windows->addWidget(nameLabel);
    windows->addWidget(m_printerLabel);
    windows->addLayout(pick);
    auto* driverHint = new QLabel(::tr(QStringLiteral("Pilote conseillé : celui du fabricant, ou « Generic / Text Only ».")),
                                  m_windowsBox);
    driverHint->setProperty("role", "caption");
    windows->addWidget(driverHint);

    // Network printer.
    auto* network = new QHBoxLayout(m_networkBox);
    network->setContentsMargins(0, 0, 0, 0);
    network->addWidget(stacked(fieldLabel(::tr(QStringLiteral("Adresse IP")), m_address, m_networkBox), m_address, m_networkBox), 2);
    network->addWidget(stacked(fieldLabel(::tr(QStringLiteral("Port")), m_port, m_networkBox), m_port, m_networkBox), 1);

    // Label printer.
    auto* format = new QHBoxLayout(m_formatBox);
    format->setContentsMargins(0, 0, 0, 0);
    format->addWidget(stacked(fieldLabel(::tr(QStringLiteral("Format")), m_format, m_formatBox), m_format, m_formatBox));
    format->addSpacing(12);
    format->addWidget(new QLabel(::tr(QStringLiteral("Résolution : ")), m_formatBox), 0, Qt::AlignBottom);
    format->addWidget(m_dpi, 0, Qt::AlignBottom);
    format->addStretch(1);
    auto* labels = new QHBoxLayout(m_labelBox);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->addWidget(stacked(fieldLabel(::tr(QStringLiteral("Langage de l'imprimante")), m_language, m_labelBox), m_language,
                              m_labelBox));
    labels->addSpacing(12);
    labels->addWidget(m_formatBox, 1);

    // ESC/POS printer.
    auto* receipt = new QHBoxLayout(m_receiptBox);
    receipt->setContentsMargins(0, 0, 0, 0);
    receipt->addWidget(m_logo);
    receipt->addSpacing(12);
    receipt->addWidget(m_drawerOnCash);
    receipt->addSpacing(12);
    receipt->addWidget(new QLabel(::tr(QStringLiteral("Broche du tiroir : ")), m_receiptBox));
    receipt->addWidget(m_drawerPin);
    receipt->addStretch(1);
    auto* escposRow = new QHBoxLayout;
    escposRow->addWidget(stacked(fieldLabel(::tr(QStringLiteral("Caractères")), m_charset, m_escposBox), m_charset, m_escposBox));
    escposRow->addWidget(
        stacked(fieldLabel(::tr(QStringLiteral("Caractères par ligne")), m_columns, m_escposBox), m_columns, m_escposBox));
    escposRow->addSpacing(12);
    escposRow->addWidget(m_cut, 0, Qt::AlignBottom);
    escposRow->addStretch(1);
    auto* escpos = new QVBoxLayout(m_escposBox);
    escpos->setContentsMargins(0, 0, 0, 0);
    escpos->addLayout(escposRow);
    escpos->addWidget(m_receiptBox);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_testPage);
    buttons->addWidget(m_testDrawer);
    if (m_editable) {
        m_save = new QPushButton(::tr(QStringLiteral("Enregistrer")), this);
        m_save->setObjectName(QStringLiteral("savePrintersButton"));
        m_save->setProperty("variant", "filled");
        buttons->addWidget(m_save);
        connect(m_save, &QPushButton::clicked, this, &ReceiptPrinterCard::save);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(explanation);
    // This layout keeps the place of the role selector, so updateOffered() can delete and recreate
    // it without touching the rest of the card.
    layout->addLayout(m_roleBox);
    layout->addWidget(stacked(m_connectionLabel, m_connection, this));
    layout->addWidget(m_windowsBox);
    layout->addWidget(m_networkBox);
    layout->addWidget(m_labelBox);
    layout->addWidget(m_escposBox);
    layout->addWidget(m_autoPrint);
    layout->addLayout(buttons);
    m_connectionLabel->setProperty("role", "fieldLabel");
    m_connectionLabel->setBuddy(m_connection);

    // The role selector, the list refresh and the two test buttons are not in this list: they
    // remain usable by someone who may not change the settings.
    for (QWidget* control : std::initializer_list<QWidget*> { m_connection, m_printerName, m_printerChoice, m_address, m_port,
                                                              m_language, m_format, m_dpi, m_charset, m_columns, m_cut, m_logo,
                                                              m_drawerOnCash, m_drawerPin, m_autoPrint })
        control->setEnabled(m_editable);

    // The value comes from the item's data, not its index, because the items differ by role: index
    // 1 is the Windows printer for receipts but "inherit" for the kitchen.
    connect(m_connection, &QComboBox::activated, this, [this](int) {
        const auto connection = PrinterConnection(m_connection->currentData().toInt());
        edit([connection](PrinterConfig& c) { c.connection = connection; });
    });
    connect(m_printerName, &QLineEdit::textEdited, this,
            [this](const QString& text) { edit([&text](PrinterConfig& c) { c.printerName = text; }); });
    connect(m_printerChoice, &QComboBox::activated, this, [this](int index) {
        const QString name = m_installed.value(index);
        edit([&name](PrinterConfig& c) { c.printerName = name; });
    });
    connect(m_refresh, &QToolButton::clicked, this, &ReceiptPrinterCard::refreshPrinters);
    // These texts are not parsed at each key: on the way to "48" columns the field holds "4",
    // which is out of range. The role is only marked as changed here, and readFields() reads the
    // text later.
    for (QLineEdit* field : { m_address, m_port, m_columns })
        connect(field, &QLineEdit::textEdited, this, [this] { markChanged(m_selected); });
    connect(m_language, &QComboBox::activated, this, [this](int index) {
        edit([index](PrinterConfig& c) { c.labelLanguage = LabelLanguage(index); });
    });
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        edit([index](PrinterConfig& c) { c.labelSize = labelSizes.value(index); });
    });
    connect(m_dpi, &SegmentedControl::selectedChanged, this,
            [this](int index) { edit([index](PrinterConfig& c) { c.labelDpi = index == 1 ? 300 : 203; }); });
    connect(m_charset, &QComboBox::activated, this, [this](int index) {
        edit([index](PrinterConfig& c) { c.charset = index == 1 ? EscPosCharset::ascii : EscPosCharset::pc858; });
    });
    // The check boxes use clicked because refresh() calls setChecked(), which can emit toggled but
    // never clicked; with toggled, merely showing another role could mark it as changed.
    connect(m_cut, &QCheckBox::clicked, this, [this](bool on) { edit([on](PrinterConfig& c) { c.cut = on; }); });
    connect(m_logo, &QCheckBox::clicked, this, [this](bool on) { edit([on](PrinterConfig& c) { c.printLogo = on; }); });
    connect(m_drawerOnCash, &QCheckBox::clicked, this, [this](bool on) { edit([on](PrinterConfig& c) { c.drawerOnCash = on; }); });
    connect(m_drawerPin, &SegmentedControl::selectedChanged, this,
            [this](int index) { edit([index](PrinterConfig& c) { c.drawerPin = index == 1 ? 5 : 2; }); });
    connect(m_autoPrint, &QCheckBox::clicked, this, [this](bool on) { edit([on](PrinterConfig& c) { c.autoPrint = on; }); });
    connect(m_testPage, &QPushButton::clicked, this, [this] { test(false); });
    connect(m_testDrawer, &QPushButton::clicked, this, [this] { test(true); });
    // Modules can be switched while the card is open, and the offered roles follow at once.
    connect(&context.enabledModules(), &EnabledModules::changed, this, &ReceiptPrinterCard::updateOffered);

    updateOffered();
    // Needed here because updateOffered() fills the fields only when it has to drop the selected
    // role.
    fillFields();
    refresh();
}

// Receipts are offered whatever the modules are, and module codes that are not available count as
// none. With "restaurant" and "catalog" all four roles appear; with "laundry" alone, receipts and
// labels. The selector exists only when there are at least two roles.
void ReceiptPrinterCard::updateOffered()
{
    const QSet<QString> modules = m_context.enabledModules().codes().value_or(QSet<QString>());
    QList<PrinterRole> offered { PrinterRole::receipt };
    if (modules.contains(QStringLiteral("restaurant")))
        offered << PrinterRole::kitchen << PrinterRole::bar;
    if (modules.contains(QStringLiteral("laundry")) || modules.contains(QStringLiteral("catalog")))
        offered << PrinterRole::labels;
    // With the same roles the selector is kept as it is; having none is the right state when
    // receipts are the only role.
    if (offered == m_offered && (m_roles || offered.size() == 1))
        return;
    m_offered = offered;
    // The pointer is cleared because no new selector may follow, and the code below tests it.
    delete m_roles;
    m_roles = nullptr;
    if (m_offered.size() > 1) {
        QStringList labels;
        for (PrinterRole role : m_offered)
            labels << printerRoleLabel(role);
        // A selected role that is no longer offered gives indexOf() = -1, raised to 0, the
        // receipts segment, which is also the role chosen further down.
        m_roles = new SegmentedControl(labels, int(std::max<qsizetype>(0, m_offered.indexOf(m_selected))), this);
        m_roles->setObjectName(QStringLiteral("roleChoice"));
        m_roleBox->addWidget(m_roles, 0, Qt::AlignLeft);
        connect(m_roles, &SegmentedControl::selectedChanged, this, [this](int index) {
            // selectRole() may refuse, so the selector is set back to the role really shown. With
            // port "70000" on receipts, a click on the kitchen leaves m_selected at receipts and
            // the selector returns to segment 0.
            selectRole(m_offered.value(index));
            m_roles->setSelected(int(m_offered.indexOf(m_selected)));
        });
    }
    // The fields are refilled along with the switch; otherwise the next readFields() would write
    // the dropped role's address, port and columns into the receipts configuration.
    if (!m_offered.contains(m_selected)) {
        m_selected = PrinterRole::receipt;
        fillFields();
        if (m_roles)
            m_roles->setSelected(0);
    }
    refresh();
}

// A role is listed once however often it is edited, so save() stores it once. The refresh() is
// what enables the save button.
void ReceiptPrinterCard::markChanged(PrinterRole role)
{
    if (!m_changed.contains(role))
        m_changed << role;
    refresh();
}

// Applies the change to the selected role's copy and marks that role. The change is run before
// edit() returns, so callers may capture local values by reference.
void ReceiptPrinterCard::edit(const std::function<void(PrinterConfig&)>& change)
{
    change(m_configs[size_t(m_selected)]);
    markChanged(m_selected);
}

// Works on all or nothing: the port and columns are both checked before anything is copied, and on
// a bad value the user gets a notice, the copy stays as it was and the callers stop. The port is
// checked whatever the connection is, and an empty port is refused. `markIfChanged` is false for a
// test, which by itself gives no reason to save.
bool ReceiptPrinterCard::readFields(bool markIfChanged)
{
    bool portOk = false;
    const int port = m_port->text().trimmed().toInt(&portOk);
    const QString columnsText = m_columns->text().trimmed();
    // An empty field is valid and leaves `columns` absent, meaning automatic. Otherwise "48"
    // passes, while "20" and "abc" fail; the value assigned in those cases is dropped by the check
    // below.
    bool columnsOk = columnsText.isEmpty();
    std::optional<int> columns;
    if (!columnsText.isEmpty()) {
        const int value = columnsText.toInt(&columnsOk);
        columnsOk = columnsOk && value >= 24 && value <= 80;
        columns = value;
    }
    if (!portOk || port < 1 || port > 65535 || !columnsOk) {
        showNotice(this, ::tr(QStringLiteral("Port ou nombre de caractères par ligne invalide (24 à 80).")),
                   { .kind = NoticeKind::error });
        return false;
    }
    PrinterConfig& config = m_configs[size_t(m_selected)];
    const QString host = m_address->text().trimmed();
    // The comparison must come before the assignments, which would make both sides equal. The host
    // is compared trimmed, as it is stored.
    if (markIfChanged && (host != config.host || port != config.port || columns != config.columns))
        markChanged(m_selected);
    config.host = host;
    config.port = port;
    config.columns = columns;
    return true;
}

// Kept apart from refresh(), which runs at every keystroke in these fields: rewriting them there
// would replace what the user is typing with the older value of the copy.
void ReceiptPrinterCard::fillFields()
{
    const PrinterConfig& config = configOf(m_selected);
    m_address->setText(config.host);
    m_port->setText(QString::number(config.port));
    m_columns->setText(config.columns ? QString::number(*config.columns) : QString());
}

void ReceiptPrinterCard::selectRole(PrinterRole role)
{
    if (role == m_selected || !m_offered.contains(role))
        return;
    // readFields() writes to the copy of m_selected, so it has to run before m_selected moves on.
    // If it fails, the role stays on screen with its text to be corrected.
    if (!readFields(true))
        return;
    m_selected = role;
    fillFields();
    refresh();
}

// Reads the list again without changing any configuration. A list that becomes empty, or stops
// being so, also swaps the typed name and the choice.
void ReceiptPrinterCard::refreshPrinters()
{
    m_installed = listedPrinters();
    refresh();
}

// Rewrites the controls from the selected role's copy, except address, port and columns. The combo
// box, check box and name field slots listen to signals Qt emits for user actions only, so this
// does not lead back into edit().
void ReceiptPrinterCard::refresh()
{
    const PrinterConfig& config = configOf(m_selected);
    // Attached means a printer of the role's own. "inherit" does not count, so a borrowing role
    // shows no printer options here.
    const bool attached = config.isAttached();
    const bool labelLanguage = m_selected == PrinterRole::labels && config.labelLanguage != LabelLanguage::escpos;

    m_connectionLabel->setText(::tr(QStringLiteral("Raccordement — {a}"), { { QStringLiteral("a"), lowerLabel(m_selected) } }));
    {
        const QSignalBlocker block(m_connection);
        m_connection->clear();
        m_connection->addItem(m_selected == PrinterRole::receipt ? ::tr(QStringLiteral("Aucune (visionneuse PDF)"))
                                                                 : ::tr(QStringLiteral("Aucune (PDF dans la visionneuse)")),
                              int(PrinterConnection::none));
        // The bar can borrow from the kitchen, the kitchen and labels from receipts; receipts have
        // no lender and get no such item.
        if (const std::optional<PrinterRole> lender = borrowedRole(m_selected))
            m_connection->addItem(::tr(QStringLiteral("Même imprimante que les {a}"), { { QStringLiteral("a"), lowerLabel(*lender) } }),
                                  int(PrinterConnection::inherit));
        m_connection->addItem(printerConnectionLabel(PrinterConnection::windows), int(PrinterConnection::windows));
        m_connection->addItem(printerConnectionLabel(PrinterConnection::network), int(PrinterConnection::network));
        // Looked up by value, since the position varies: the network printer is item 2 for
        // receipts and item 3 for the other roles.
        m_connection->setCurrentIndex(m_connection->findData(int(config.connection)));
    }

    m_windowsBox->setVisible(config.connection == PrinterConnection::windows);
    const bool typed = m_installed.isEmpty();
    m_windowsBox->findChild<QLabel*>(QStringLiteral("printerNameLabel"))->setVisible(typed);
    m_printerName->setVisible(typed);
    m_printerLabel->setVisible(!typed);
    m_printerChoice->setVisible(!typed);
    // Setting the same text again would send the cursor to the end, and this runs after each key
    // typed in the field.
    if (m_printerName->text() != config.printerName)
        m_printerName->setText(config.printerName);
    {
        const QSignalBlocker block(m_printerChoice);
        m_printerChoice->clear();
        m_printerChoice->addItems(m_installed);
        // A configured printer that is not in the list gives -1, so nothing appears selected,
        // while the copy keeps its name until the user picks another.
        m_printerChoice->setCurrentIndex(int(m_installed.indexOf(config.printerName)));
    }

    m_networkBox->setVisible(config.connection == PrinterConnection::network);

    m_labelBox->setVisible(m_selected == PrinterRole::labels && attached);
    m_language->setCurrentIndex(int(config.labelLanguage));
    m_formatBox->setVisible(labelLanguage);
    m_format->setCurrentIndex(int(labelSizes.indexOf(config.labelSize)));
    m_dpi->setSelected(config.labelDpi == 300 ? 1 : 0);

    // A label printer set to ZPL or TSPL gets the format and resolution instead of these options.
    // The receipt options sit inside this box, so they need both an attached printer and the
    // receipt role.
    m_escposBox->setVisible(attached && !labelLanguage);
    m_charset->setCurrentIndex(config.charset == EscPosCharset::ascii ? 1 : 0);
    m_cut->setChecked(config.cut);
    m_receiptBox->setVisible(m_selected == PrinterRole::receipt);
    m_logo->setChecked(config.printLogo);
    m_drawerOnCash->setChecked(config.drawerOnCash);
    m_drawerPin->setSelected(config.drawerPin == 5 ? 1 : 0);

    // Still shown for "inherit", because a borrowing role keeps its own autoPrint when its printer
    // is resolved.
    m_autoPrint->setVisible(m_selected != PrinterRole::receipt && config.connection != PrinterConnection::none);
    m_autoPrint->setText(m_selected == PrinterRole::labels
                             ? ::tr(QStringLiteral("Pressing : imprimer les étiquettes dès l'enregistrement du dépôt"))
                             : ::tr(QStringLiteral("Imprimer le bon dès l'envoi en cuisine")));
    m_autoPrint->setChecked(config.autoPrint);

    // Wider than `attached`: a role that borrows its printer can be tested too, as test() follows
    // the loan.
    const bool connected = config.connection != PrinterConnection::none;
    m_testPage->setVisible(connected);
    m_testDrawer->setVisible(connected && m_selected == PrinterRole::receipt);
    m_testPage->setEnabled(!m_busy);
    m_testDrawer->setEnabled(!m_busy);
    if (m_save)
        m_save->setEnabled(!m_changed.isEmpty() && !m_busy);
}

void ReceiptPrinterCard::save()
{
    // Picks up address, port and columns, which are not in the copy until they are read; a wrong
    // value stops the save before any role is written.
    if (!readFields(true))
        return;
    const AppSession& session = m_context.requireSession();
    ReceiptPrinterService& printers = m_context.service<ReceiptPrinterService>();
    const bool saved = runGuarded(this, [&] {
        for (PrinterRole role : m_changed)
            printers.save(session, configOf(role), role);
    }, ::tr(QStringLiteral("Imprimantes enregistrées pour ce poste.")));
    if (saved) {
        // Cleared only when every role went through, so after a failure the next click submits all
        // the changed roles again. It comes before refresh(), which disables the button on an
        // empty list.
        m_changed.clear();
        refresh();
        emit printersSaved();
    }
}

void ReceiptPrinterCard::test(bool drawer)
{
    // The typed values go into the copy, so the test uses what is on screen without a save.
    if (!readFields(false))
        return;
    // The borrowed printer is followed through the values on screen, saved or not.
    PrinterRole reached = m_selected;
    // With the bar and the kitchen both on "inherit", this goes from bar to kitchen to receipts.
    // It ends there at the latest, as receipts borrow from no one.
    while (configOf(reached).connection == PrinterConnection::inherit && borrowedRole(reached))
        reached = *borrowedRole(reached);
    const PrinterConfig& config = configOf(reached);
    if (!config.isAttached()) {
        // Names the role where the search ended: for a bar that borrows from a kitchen without
        // printer, the message is about the kitchen.
        showNotice(this, ::tr(QStringLiteral("Aucune imprimante raccordée pour les {a}."), { { QStringLiteral("a"), lowerLabel(reached) } }),
                   { .kind = NoticeKind::info });
        return;
    }
    const AppSession& session = m_context.requireSession();
    const std::optional<ReceiptWidth> width = runGuarded(
        this, [&] { return m_context.service<PrintSettingsService>().load(session.establishment.id).receiptWidth; });
    // Without a value the paper width could not be loaded, and the test stops before m_busy is
    // set.
    if (!width)
        return;
    m_busy = true;
    refresh();
    // Sent from a worker: a printer or spooler slow to answer never holds the settings screen.
    ReceiptPrinterService& printers = m_context.service<ReceiptPrinterService>();
    // The worker gets its own copies of the session and configuration, so edits on the card during
    // the test do not reach it; the service is held by reference and has to outlive the task. The
    // label passed is that of the selected role, even when the printer belongs to its lender.
    runInBackground(
        this,
        [&printers, session = AppSession(session), config = PrinterConfig(config), width = *width, drawer,
         role = printerRoleLabel(m_selected)] { printers.testPage(session, config, width, drawer, role); },
        [this] {
            endTest();
            showNotice(this, ::tr(QStringLiteral("Page d'essai envoyée.")));
        },
        [this](const QString& failure) {
            endTest();
            showNotice(this, failure, { .kind = NoticeKind::error });
        });
}

// Both outcomes of a test must come through here: as long as m_busy is set, refresh() keeps the
// test and save buttons disabled.
void ReceiptPrinterCard::endTest()
{
    m_busy = false;
    refresh();
}
