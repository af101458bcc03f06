/*
 * Keeps one ScaleSettings, m_settings, as the truth behind the form. The constructor builds and
 * connects the widgets, then loads the settings stored for the session's device. From there an
 * edit runs one way: a widget's signal calls change(), which alters m_settings, marks it dirty and
 * has show() redraw the widgets from it. test() and save() work on a copy of m_settings rather
 * than reading the widgets, so a new setting needs a place in both the connections and show(). The
 * weighing blocks, so test() sends it to the background and takes the answer in callbacks.
 */
#include "features/scale/presentation/scale_card.h"

#include "features/scale/scale_service.h"

#include "core/devices/serial_port.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/segmented_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The first entry is also the fallback: show() selects index 0 for a stored command that is not
// here. "<ENQ>" is a marker, turned into its control byte by ScaleSettings::commandBytes().
const QStringList commands { QStringLiteral("W"), QStringLiteral("P"), QStringLiteral("S"), QStringLiteral("<ENQ>"),
                             QStringLiteral("W\r\n"), QStringLiteral("P\r\n") };

QComboBox* choice(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    return box;
}

// The returned column has no parent yet: the caller must add it to a layout, which then takes
// ownership.
QVBoxLayout* labelled(const QString& label, QWidget* field, QWidget* parent)
{
    auto* column = new QVBoxLayout;
    column->addWidget(new QLabel(label, parent));
    column->addWidget(field);
    return column;
}

QLabel* secondary(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    return label;
}

} // namespace

// The order matters at the end: the ports are listed and the settings loaded before the first
// show(), which needs both. m_settings is assigned directly instead of through change(), so the
// card opens with nothing to save.
ScaleCard::ScaleCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("scaleCard"));
    setProperty("role", "card");
    const AppSession& session = m_context.requireSession();
    const bool canUpdate = session.can(QStringLiteral("settings.update"));

    auto* title = new QLabel(::tr(QStringLiteral("Balance de caisse — poste {a}"), { { QStringLiteral("a"), session.deviceShortCode } }), this);
    title->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_enabled = new QCheckBox(::tr(QStringLiteral("Balance raccordée à ce poste")), this);
    m_enabled->setObjectName(QStringLiteral("scaleEnabled"));
    // Holds the line, mode and command widgets so that show() can hide them together when the
    // scale is off. The enabling box stays outside, or it could not be switched on again.
    m_fields = new QWidget(this);
    m_port = choice(m_fields, QStringLiteral("scalePort"));
    m_refresh = new QToolButton(m_fields);
    m_refresh->setObjectName(QStringLiteral("scaleRefreshPorts"));
    m_refresh->setToolTip(::tr(QStringLiteral("Actualiser les ports")));
    m_refresh->setIcon(appIcon(AppIconKind::autorenew, AppTheme::light().primary()));
    m_baud = choice(m_fields, QStringLiteral("scaleBaud"));
    // The number goes in as item data as well as text: the handler reads it back with itemData()
    // and show() looks it up with findData().
    for (int baud : { 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 })
        m_baud->addItem(QString::number(baud), baud);
    m_dataBits = choice(m_fields, QStringLiteral("scaleDataBits"));
    for (int bits : { 7, 8 })
        m_dataBits->addItem(QString::number(bits), bits);
    m_parity = choice(m_fields, QStringLiteral("scaleParity"));
    // Stored as an int; show() must make the same cast for findData() to match, and the handler
    // casts it back.
    for (SerialParity parity : { SerialParity::none, SerialParity::odd, SerialParity::even })
        m_parity->addItem(serialParityLabel(parity), static_cast<int>(parity));
    m_stopBits = choice(m_fields, QStringLiteral("scaleStopBits"));
    for (int bits : { 1, 2 })
        m_stopBits->addItem(QString::number(bits), bits);
    // The order of the segments is a contract: index 0 is continuous and 1 is request, both in
    // show() and in the selectedChanged handler.
    m_mode = new SegmentedControl({ scaleModeLabel(ScaleMode::continuous), scaleModeLabel(ScaleMode::request) }, 0, m_fields);
    m_commandLabel = new QLabel(::tr(QStringLiteral("Commande")), m_fields);
    m_command = choice(m_fields, QStringLiteral("scaleCommand"));
    // The line end is spelt out for the eye while the item data keeps the real characters: "W\r\n"
    // is listed as "W + CR LF" but stored as "W\r\n".
    for (const QString& command : commands)
        m_command->addItem(QString(command).replace(QStringLiteral("\r\n"), QStringLiteral(" + CR LF")), command);
    m_autoWeigh = new QCheckBox(::tr(QStringLiteral("Peser automatiquement les articles au kilo")), m_fields);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("scaleResult"));
    m_result->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_test = new QPushButton(appIcon(AppIconKind::scale, AppTheme::light().primary()), ::tr(QStringLiteral("Tester la pesée")), this);
    m_test->setObjectName(QStringLiteral("scaleTestButton"));

    auto* fieldsLayout = new QVBoxLayout(m_fields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(m_port, 1);
    portRow->addWidget(m_refresh);
    auto* portColumn = new QVBoxLayout;
    portColumn->addWidget(new QLabel(::tr(QStringLiteral("Port")), m_fields));
    portColumn->addLayout(portRow);
    line->addLayout(portColumn, 1);
    line->addLayout(labelled(::tr(QStringLiteral("Vitesse (bauds)")), m_baud, m_fields), 1);
    line->addLayout(labelled(::tr(QStringLiteral("Bits de données")), m_dataBits, m_fields), 1);
    line->addLayout(labelled(::tr(QStringLiteral("Parité")), m_parity, m_fields), 1);
    line->addLayout(labelled(::tr(QStringLiteral("Bits d'arrêt")), m_stopBits, m_fields), 1);
    fieldsLayout->addLayout(line);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_mode);
    modeRow->addWidget(m_commandLabel);
    modeRow->addWidget(m_command);
    modeRow->addWidget(m_autoWeigh);
    modeRow->addStretch(1);
    fieldsLayout->addLayout(modeRow);
    fieldsLayout->addWidget(secondary(::tr(QStringLiteral("Réglages habituels : 9600 bauds, 8 bits, sans parité, 1 bit d'arrêt — "
                                                          "voir la notice de la balance.")),
                                      m_fields));
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_result);
    actions->addWidget(m_test);
    // Without the permission m_save stays null, so saveButton() returns null and show() has to
    // test the pointer.
    if (canUpdate) {
        m_save = new QPushButton(::tr(QStringLiteral("Enregistrer")), this);
        m_save->setObjectName(QStringLiteral("scaleSaveButton"));
        m_save->setProperty("variant", "filled");
        actions->addWidget(m_save);
        connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(secondary(::tr(QStringLiteral("Balance reliée par câble série (COM) ou adaptateur USB-série. À la caisse, les "
                                                    "articles vendus au kilo sont pesés à l'ajout ; F5 repèse la dernière ligne.")),
                                this));
    layout->addWidget(m_enabled);
    layout->addWidget(m_fields);
    layout->addLayout(actions);
    layout->addStretch(1);

    // The refresh and test buttons are left out on purpose of this list: a user who may not change
    // the settings can still list the ports and try the scale.
    for (QWidget* field : std::initializer_list<QWidget*> { m_enabled, m_port, m_baud, m_dataBits, m_parity, m_stopBits, m_mode,
                                                            m_command, m_autoWeigh })
        field->setEnabled(canUpdate);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { change([on](ScaleSettings& s) { s.enabled = on; }); });
    connect(m_port, &QComboBox::activated, this, [this](int index) {
        // Taken as a copy before change(), because the show() it runs clears and refills this very
        // box. The text serves here since the ports are added without item data.
        const QString port = m_port->itemText(index);
        change([port](ScaleSettings& s) { s.serial.port = port; });
    });
    // Connects a box whose item data is an int to the SerialSettings member given. The inner
    // lambda captures box and field by value, as these parameters are gone by the time a choice is
    // made.
    const auto number = [this](QComboBox* box, int SerialSettings::*field) {
        connect(box, &QComboBox::activated, this, [this, box, field](int index) {
            const int value = box->itemData(index).toInt();
            change([field, value](ScaleSettings& s) { s.serial.*field = value; });
        });
    };
    number(m_baud, &SerialSettings::baud);
    number(m_dataBits, &SerialSettings::dataBits);
    number(m_stopBits, &SerialSettings::stopBits);
    connect(m_parity, &QComboBox::activated, this, [this](int index) {
        const auto parity = static_cast<SerialParity>(m_parity->itemData(index).toInt());
        change([parity](ScaleSettings& s) { s.serial.parity = parity; });
    });
    connect(m_mode, &SegmentedControl::selectedChanged, this, [this](int index) {
        change([index](ScaleSettings& s) { s.mode = index == 1 ? ScaleMode::request : ScaleMode::continuous; });
    });
    connect(m_command, &QComboBox::activated, this, [this](int index) {
        const QString command = m_command->itemData(index).toString();
        change([command](ScaleSettings& s) { s.command = command; });
    });
    connect(m_autoWeigh, &QCheckBox::toggled, this, [this](bool on) { change([on](ScaleSettings& s) { s.autoWeigh = on; }); });
    connect(m_refresh, &QToolButton::clicked, this, &ScaleCard::refreshPorts);
    connect(m_test, &QPushButton::clicked, this, &ScaleCard::test);

    m_found = serialPorts();
    // A value that cannot be read leaves the defaults (scale off); the next save replaces it.
    m_settings = runGuarded(this, [&] { return m_context.service<ScaleService>().load(session.deviceId); }).value_or(ScaleSettings {});
    show();
}

// The single path for edits. It does not compare old and new values: going from 9600 to 19200 and
// back to 9600 leaves the card dirty until a save succeeds.
void ScaleCard::change(const std::function<void(ScaleSettings&)>& edit)
{
    edit(m_settings);
    m_dirty = true;
    show();
}

QStringList ScaleCard::portList(const QStringList& found, const QString& port)
{
    // Names are compared as the serial layer reads them (trimmed, in capitals), so a port saved
    // as " com3" and found as "COM3" is listed once, and a name found twice is listed once.
    QStringList ports;
    for (const QString& name : found + QStringList { port }) {
        const QString normal = name.trimmed().toUpper();
        // An empty port setting adds no blank entry.
        if (!normal.isEmpty() && !ports.contains(normal))
            ports << normal;
    }
    // Skips the three letters of "COM", so COM3 comes before COM10, which a plain text sort would
    // reverse. A name with no number there counts as 0 and goes first; the stable sort keeps equal
    // numbers in the order found.
    const auto numberOf = [](const QString& name) { return name.mid(3).toInt(); };
    std::stable_sort(ports.begin(), ports.end(), [&](const QString& a, const QString& b) { return numberOf(a) < numberOf(b); });
    return ports;
}

// The configured port stays on offer even when its adapter is unplugged, so refreshing the list
// does not lose the choice.
QStringList ScaleCard::offeredPorts() const
{
    return portList(m_found, m_settings.serial.port);
}

// Hides QWidget::show(), which is not virtual: inside this class show() redraws the fields from
// m_settings and does not make the card visible.
void ScaleCard::show()
{
    // setChecked() emits toggled when the state changes, which would call change(): loading an
    // enabled scale would mark the card dirty and re-enter show(). The blockers last until the
    // function returns. The combo boxes need none, as activated is emitted for a user's choice and
    // not for setCurrentIndex().
    const QSignalBlocker enabled(m_enabled);
    const QSignalBlocker autoWeigh(m_autoWeigh);
    m_enabled->setChecked(m_settings.enabled);
    m_fields->setVisible(m_settings.enabled);
    m_test->setVisible(m_settings.enabled);
    m_test->setEnabled(!m_testing);
    m_port->clear();
    m_port->addItems(offeredPorts());
    // Normalised as portList() does it, otherwise a port stored as " com3" would not match the
    // listed "COM3".
    m_port->setCurrentText(m_settings.serial.port.trimmed().toUpper());
    // A stored speed outside the list, say 14400, gives -1 and an empty box; m_settings keeps
    // 14400 until another speed is chosen.
    m_baud->setCurrentIndex(m_baud->findData(m_settings.serial.baud));
    m_dataBits->setCurrentIndex(m_dataBits->findData(m_settings.serial.dataBits));
    m_parity->setCurrentIndex(m_parity->findData(static_cast<int>(m_settings.serial.parity)));
    // A value other than 2 is displayed as 1, without changing m_settings.
    m_stopBits->setCurrentIndex(std::max(0, m_stopBits->findData(m_settings.serial.stopBits == 2 ? 2 : 1)));
    const bool request = m_settings.mode == ScaleMode::request;
    m_mode->setSelected(request ? 1 : 0);
    m_commandLabel->setVisible(request);
    m_command->setVisible(request);
    // A stored command outside the list shows "W" and is kept until another is chosen.
    m_command->setCurrentIndex(std::max(0, m_command->findData(m_settings.command)));
    m_autoWeigh->setChecked(m_settings.autoWeigh);
    if (m_save)
        m_save->setEnabled(m_dirty);
}

QString ScaleCard::lastResult() const
{
    return m_result->text();
}

// Leaves m_dirty alone, since listing the ports changes no setting.
void ScaleCard::refreshPorts()
{
    m_found = serialPorts();
    show();
}

void ScaleCard::test()
{
    // Set before show(), which disables the test button while the weighing runs; both callbacks
    // reset it before their own show() to enable the button again.
    m_testing = true;
    // A weight read before is not this test's answer: it goes before the scale is asked again.
    m_result->clear();
    show();
    // The worker gets its own copy: the form can still be edited during the weighing, and the
    // result belongs to the settings as they were at the click.
    const ScaleSettings settings = m_settings;
    runInBackground(
        this, [settings] { return ScaleService::weigh(settings); },
        [this](ScaleReading reading) {
            m_testing = false;
            m_result->setText(::tr(QStringLiteral("Lu : {a} kg"), { { QStringLiteral("a"), Qty::format(reading.weight) } }));
            show();
        },
        [this](const QString& failure) {
            m_testing = false;
            m_result->clear();
            show();
            showNotice(this, failure, { .kind = NoticeKind::error });
        });
}

bool ScaleCard::save()
{
    // The same device id as the constructor's load, so the next opening finds what is saved here.
    const QString computer = m_context.requireSession().deviceId;
    const ScaleSettings settings = m_settings;
    const bool saved = runGuarded(
        this, [&] { m_context.service<ScaleService>().save(computer, settings); }, ::tr(QStringLiteral("Balance enregistrée pour ce poste.")));
    // After a failure m_dirty stays true, which keeps the save button enabled for another try.
    if (saved) {
        m_dirty = false;
        show();
    }
    return saved;
}
