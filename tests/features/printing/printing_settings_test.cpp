// The printers of a computer per role and the establishment's print settings: their stored
// form, what a missing or damaged value reads as, borrowed printers, saving with its audit
// entry, and what reaches the transport for drawer pulses, test pages and labels.

#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "core/database/app_settings.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "features/printing/data/print_settings_service.h"
#include "features/printing/data/receipt_printer_service.h"
#include "shared/printing/tag_labels_escpos.h"

namespace {

using Json = nlohmann::ordered_json;

// Checks, against a seeded database, how printer and print settings are stored, read back, audited
// and turned into the bytes a printer receives. The fixture gives the printer service a transport
// factory that records jobs in memory, so tests compare exact bytes and job names without a
// device. Damaged values are written straight to the settings store and then read through the
// services. Refusal tests reload the value or count audit rows afterwards, to show that nothing
// was written. The tests that need no database use plain TEST instead of the fixture.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// One accepted send: the configuration the transport was made for, with the bytes and job name it
// was given.
struct SentJob {
    PrinterConfig config;
    QByteArray bytes;
    QString jobName;
};

// Records every send; fails it when `failure` is set.
struct RecordingTransports {
    std::vector<SentJob> jobs;
    std::optional<QString> failure;

    PrinterTransportFactory factory()
    {
        // The lambda keeps a pointer to this recorder, as does each transport it makes, so the
        // recorder must stay at the same address and outlive them. The fixture declares
        // m_transports before m_printers, which destroys the service first.
        return [this](const PrinterConfig& config) {
            struct Transport final : PrinterTransport {
                RecordingTransports* owner;
                PrinterConfig config;
                void send(const QByteArray& bytes, const QString& jobName) override
                {
                    // The failure is raised before the job is recorded, so `jobs` holds successful
                    // sends only and a test can count them after a refusal.
                    if (owner->failure)
                        throw BusinessException(*owner->failure);
                    owner->jobs.push_back({ config, bytes, jobName });
                }
            };
            auto transport = std::make_unique<Transport>();
            transport->owner = this;
            transport->config = config;
            return std::unique_ptr<PrinterTransport>(std::move(transport));
        };
    }
};

class PrintingSettingsTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Administrateur"),
                                { QStringLiteral("settings.update"), QStringLiteral("cash.create") });
        // Both services take the database, which the base set-up must have prepared, so they sit
        // in optionals and are built here rather than with the fixture's members.
        m_printers.emplace(*m_database, m_transports.factory());
        m_settings.emplace(*m_database);
    }

    // Writes raw text under the role's key without going through the printer service's save, which
    // is how a test plants text that is not JSON or has the wrong shape.
    void store(PrinterRole role, const QString& value)
    {
        AppSettings(*m_database).write(printerRoleKey(role, m_session.deviceId), value, m_session.establishment.id);
    }
    PrinterConfig load(PrinterRole role) const { return m_printers->load(m_session.establishment.id, m_session.deviceId, role); }
    // Rows come in insertion order, so a test can note the row count and then find the entries
    // added later from that index on.
    std::vector<AuditLog> auditRows() const { return m_database->auditLogs().select({}, {}, QStringLiteral("rowid")); }
    // Works on a copy, so m_session keeps its full permissions for the calls that follow a
    // refusal.
    AppSession without(const QString& permission) const
    {
        AppSession narrowed = m_session;
        narrowed.permissions.remove(permission);
        return narrowed;
    }

    // Sets only the connection and host; the port stays at its default of 9100.
    static PrinterConfig networkPrinter()
    {
        PrinterConfig config;
        config.connection = PrinterConnection::network;
        config.host = QStringLiteral("192.168.1.100");
        return config;
    }

    AppSession m_session;
    RecordingTransports m_transports;
    std::optional<ReceiptPrinterService> m_printers;
    std::optional<PrintSettingsService> m_settings;
};

TEST(PrinterConfigTest, stored_form_keys_and_role_keys)
{
    PrinterConfig config;
    config.columns = 42;
    // The comparison is on the dumped text, so it fixes the order of the keys as well as their
    // names and values. Stored rows hold this same text.
    EXPECT_EQ(config.toJson().dump(),
              R"({"connection":"none","printerName":"","host":"","port":9100,"charset":"pc858","columns":42,"cut":true,)"
              R"("drawerOnCash":true,"drawerPin":2,"printLogo":true,"autoPrint":true,"labelLanguage":"escpos",)"
              R"("labelSize":"50x30","labelDpi":203})");
    // Without a column count the key is kept with a null value rather than dropped, and reading it
    // back gives an unset count again.
    config.columns.reset();
    EXPECT_TRUE(config.toJson()["columns"].is_null());
    EXPECT_EQ(PrinterConfig::fromJson(config.toJson()), config);

    // The receipt key has its own pattern, without the "printer:" prefix of the other two roles.
    // Changing either pattern would leave rows already stored under the old key unread.
    EXPECT_EQ(printerRoleKey(PrinterRole::receipt, QStringLiteral("D1")), QStringLiteral("receipt_printer:D1"));
    EXPECT_EQ(printerRoleKey(PrinterRole::kitchen, QStringLiteral("D1")), QStringLiteral("printer:kitchen:D1"));
    EXPECT_EQ(printerRoleKey(PrinterRole::labels, QStringLiteral("D1")), QStringLiteral("printer:labels:D1"));
}

TEST_F(PrintingSettingsTest, stored_values_read_with_defaults_for_what_is_missing_or_damaged)
{
    struct Case {
        PrinterRole role;
        QString stored;
        PrinterConnection connection;
        LabelSize size;
    };
    // Text that is no JSON object gives the role's default, which is `inherit` for the kitchen and
    // `none` for receipts. An object without a connection, or with an unknown one such as "usb",
    // gives `none` even for a role that borrows by default. Receipts have nobody to borrow from,
    // so `inherit` is read as `none` there. "58x40" is a size, but "58 x 40" with spaces falls
    // back to the default one.
    const std::vector<Case> cases = {
        { PrinterRole::kitchen, QString(), PrinterConnection::inherit, {} },
        { PrinterRole::kitchen, QStringLiteral("{}"), PrinterConnection::none, {} },
        { PrinterRole::kitchen, QStringLiteral("pas du JSON"), PrinterConnection::inherit, {} },
        // Valid JSON of another shape reads as the default rather than stopping every print.
        { PrinterRole::kitchen, QStringLiteral("[1,2]"), PrinterConnection::inherit, {} },
        { PrinterRole::receipt, QStringLiteral("42"), PrinterConnection::none, {} },
        { PrinterRole::receipt, QStringLiteral(R"({"connection":"inherit"})"), PrinterConnection::none, {} },
        { PrinterRole::labels, QStringLiteral(R"({"connection":"network","labelSize":"58x40"})"), PrinterConnection::network, { 58, 40 } },
        { PrinterRole::labels, QStringLiteral(R"({"connection":"windows","labelSize":"58 x 40"})"), PrinterConnection::windows, {} },
        { PrinterRole::bar, QStringLiteral(R"({"connection":"usb","port":"9100","columns":"auto","cut":"oui"})"), PrinterConnection::none, {} },
    };
    for (const Case& c : cases) {
        store(c.role, c.stored);
        const PrinterConfig config = load(c.role);
        EXPECT_EQ(config.connection, c.connection) << c.stored.toStdString();
        EXPECT_EQ(config.labelSize, c.size) << c.stored.toStdString();
        // These three hold for all the rows, because none stores a usable value: in the bar's row
        // the port is text, the columns are "auto" and the cut is "oui", and each field falls back
        // separately.
        EXPECT_EQ(config.port, 9100) << c.stored.toStdString();
        EXPECT_FALSE(config.columns) << c.stored.toStdString();
        EXPECT_TRUE(config.cut) << c.stored.toStdString();
    }
}

TEST_F(PrintingSettingsTest, borrowed_printers_are_followed_with_the_asking_roles_auto_print)
{
    // Nothing stored: receipts nowhere, the other roles on the receipt printer's configuration.
    EXPECT_EQ(m_printers->resolve(m_session.establishment.id, m_session.deviceId, PrinterRole::bar).connection,
              PrinterConnection::none);

    PrinterConfig kitchen = networkPrinter();
    kitchen.autoPrint = true;
    m_printers->save(m_session, kitchen, PrinterRole::kitchen);
    // The bar's default names no printer of its own, so the lookup goes on to the kitchen's. The
    // two autoPrint values differ on purpose: the result must equal the kitchen's configuration
    // except for that flag, which stays the bar's false.
    PrinterConfig bar = PrinterConfig::defaultFor(PrinterRole::bar);
    bar.autoPrint = false;
    m_printers->save(m_session, bar, PrinterRole::bar);

    PrinterConfig expected = kitchen;
    expected.autoPrint = false;
    EXPECT_EQ(m_printers->current(m_session, PrinterRole::bar), expected);
    // Labels borrow from receipts, still none.
    EXPECT_EQ(m_printers->current(m_session, PrinterRole::labels).connection, PrinterConnection::none);
    // Another computer has rows of its own.
    EXPECT_EQ(m_printers->resolve(m_session.establishment.id, QStringLiteral("autre-poste"), PrinterRole::bar).connection,
              PrinterConnection::none);
}

TEST_F(PrintingSettingsTest, saving_stores_the_role_and_audits_it)
{
    PrinterConfig config = networkPrinter();
    config.columns.reset();
    m_printers->save(m_session, config, PrinterRole::labels);

    EXPECT_EQ(load(PrinterRole::labels), config);
    // Reads the row under a key spelled out here instead of through printerRoleKey, so the test
    // also notices a change in the key itself.
    const std::optional<QString> stored =
        AppSettings(*m_database).read(QStringLiteral("printer:labels:") + m_session.deviceId, m_session.establishment.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, QString::fromStdString(config.toJson().dump()));

    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, QStringLiteral("printer_settings"));
    EXPECT_EQ(rows[0].entityType, QStringLiteral("device"));
    EXPECT_EQ(rows[0].entityId, m_session.deviceId);
    // Parsed into an ordered object so that begin() is the first key as written. The entry is the
    // printer's JSON with the role put in front; once "role" is erased the two must match.
    Json audited = Json::parse(rows[0].newValues->toStdString());
    EXPECT_EQ(audited.begin().key(), "role");
    EXPECT_EQ(audited["role"], "labels");
    audited.erase("role");
    EXPECT_EQ(audited, config.toJson());

    // The refused save aims at the receipt role, which has no row yet, so a write that slipped
    // through would show as a network connection below.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_printers->save(without(QStringLiteral("settings.update")), config, PrinterRole::receipt); }),
              QStringLiteral("Action non autorisée (settings.update)."));
    EXPECT_EQ(load(PrinterRole::receipt).connection, PrinterConnection::none);
    EXPECT_EQ(auditRows().size(), 1u);
}

TEST_F(PrintingSettingsTest, the_drawer_opens_through_the_receipt_printer_only)
{
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_printers->openDrawer(m_session, QStringLiteral("monnaie")); }),
              QStringLiteral("Aucune imprimante de tickets n'est raccordée à ce poste : le tiroir s'ouvre par l'imprimante."));
    // No printer is connected yet, and still the permission is what gets refused, so the
    // permission check comes before the search for a printer.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_printers->openDrawer(without(QStringLiteral("cash.create")), QString()); }),
              QStringLiteral("Action non autorisée (cash.create)."));

    PrinterConfig receipt = networkPrinter();
    receipt.drawerPin = 5;
    m_printers->save(m_session, receipt, PrinterRole::receipt);
    // Saving the printer adds an audit entry of its own, so the drawer's entries are counted from
    // here.
    const size_t saved = auditRows().size();

    m_transports.failure = QStringLiteral("Imprimante injoignable");
    EXPECT_FALSE(businessRefusalOf([&] { m_printers->openDrawer(m_session, QStringLiteral("x")); }).isEmpty());
    // A pulse that could not be sent leaves no trace: the audit entry depends on the transport
    // accepting the job.
    EXPECT_EQ(auditRows().size(), saved);
    m_transports.failure.reset();

    // The reason is trimmed before it is audited. A blank one still opens the drawer, but its
    // entry is an empty object with no "reason" key.
    m_printers->openDrawer(m_session, QStringLiteral("  monnaie  "));
    m_printers->openDrawer(m_session, QStringLiteral("   "));
    ASSERT_EQ(m_transports.jobs.size(), 2u);
    // ESC/POS: 1B 40 resets the printer, 1B 74 13 selects code page 19 for the default pc858
    // charset, and 1B 70 01 pulses the drawer on pin 5. With the default pin 2 the byte after 1B
    // 70 is 00, as at the end of the test page.
    EXPECT_EQ(m_transports.jobs[0].bytes, hex("1B 40 1B 74 13 1B 70 01 19 FA"));
    EXPECT_EQ(m_transports.jobs[0].jobName, QStringLiteral("OStrel tiroir"));
    EXPECT_EQ(m_transports.jobs[0].config.host, QStringLiteral("192.168.1.100"));
    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), saved + 2);
    EXPECT_EQ(rows[saved].action, QStringLiteral("cash_drawer_opened"));
    EXPECT_EQ(rows[saved].newValues, QStringLiteral(R"({"reason":"monnaie"})"));
    EXPECT_EQ(rows[saved + 1].newValues, QStringLiteral("{}"));
}

TEST_F(PrintingSettingsTest, test_pages_and_test_labels)
{
    PrinterConfig receipt = networkPrinter();
    receipt.charset = EscPosCharset::ascii;
    // The configuration is passed in directly and never saved, so a printer can be tried before
    // its settings are stored.
    m_printers->testPage(m_session, receipt, ReceiptWidth::mm58, true, QStringLiteral("Tickets de caisse"));
    ASSERT_EQ(m_transports.jobs.size(), 1u);
    const QByteArray page = m_transports.jobs[0].bytes;
    EXPECT_EQ(m_transports.jobs[0].jobName, QStringLiteral("OStrel essai"));
    // With the ascii charset no 1B 74 code page command follows the reset, unlike the pc858 drawer
    // job. The title is then centred, bold and double size.
    EXPECT_TRUE(page.startsWith(hex("1B 40 1B 61 01 1B 45 01 1D 21 11") + "OStrel\n"));
    EXPECT_TRUE(page.contains("Page d'essai - Tickets de caisse\n"));
    // 33 characters on 32 columns: the last guillemet wraps.
    EXPECT_TRUE(page.contains("Accents : e e e a c u o i e EUR \"\n\"\n"));
    // No column count is set, so the 58 mm paper decides on 32. The label is padded to 29
    // characters and " 32" takes the last 3, which fills the line exactly; the row of digits below
    // is also 32 long.
    EXPECT_TRUE(page.contains(QByteArray("Colonnes").leftJustified(29) + " 32\n"));
    EXPECT_TRUE(page.contains(QByteArray("12345678901234567890123456789012\n")));
    // 1D 6B 49 is a CODE128 barcode preceded by its length: 0D is 13, the 2 bytes of the "{B" code
    // set prefix plus the 11 characters of OSTREL-TEST. The length must change with the text.
    EXPECT_TRUE(page.contains(hex("1D 77 02 1D 48 02 1D 6B 49 0D 7B 42") + "OSTREL-TEST\n"));
    EXPECT_TRUE(page.endsWith(hex("1B 70 00 19 FA 1B 64 01 1D 56 42 03")));

    PrinterConfig labels = networkPrinter();
    // The label language sends this test down the label path, with its own job name, instead of
    // the receipt page.
    labels.labelLanguage = LabelLanguage::zpl;
    m_printers->testPage(m_session, labels, ReceiptWidth::mm80, true, QStringLiteral("Étiquettes"));
    ASSERT_EQ(m_transports.jobs.size(), 2u);
    EXPECT_EQ(m_transports.jobs[1].jobName, QStringLiteral("OStrel essai étiquette"));
    const QString zpl = QString::fromUtf8(m_transports.jobs[1].bytes);
    // The size in dots comes from the default 50 × 30 mm label at 203 dpi, not from the 80 mm
    // paper passed in: 50 / 25.4 × 203 = 399.6, so 400, and 30 / 25.4 × 203 = 239.8, so 240. ^CI28
    // declares UTF-8, which the accents and the dash need.
    EXPECT_TRUE(zpl.startsWith(QStringLiteral("^XA^CI28^PW400^LL240^LH0,0\n")));
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FDOStrel — essai^FS")));
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FD") + m_session.establishment.name + QStringLiteral("^FS")));
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FDPrix : 12 500 FCFA^FS")));
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FDOSTREL-TEST^FS")));
}

TEST(ReceiptPrinterServiceTest, label_bytes_follow_the_label_language_and_transports_the_connection)
{
    const QList<TagLabel> labels = { { QStringLiteral("123"), QStringLiteral("Savon"), { QStringLiteral("500 FCFA") } } };
    PrinterConfig config;
    config.labelSize = { 58, 40 };
    config.labelDpi = 300;
    config.labelLanguage = LabelLanguage::tspl;
    EXPECT_EQ(ReceiptPrinterService::labelBytes(config, labels, ReceiptWidth::mm80), tsplLabels(labels, 300, { 58, 40 }));
    config.labelLanguage = LabelLanguage::zpl;
    EXPECT_EQ(ReceiptPrinterService::labelBytes(config, labels, ReceiptWidth::mm80), zplLabels(labels, 300, { 58, 40 }));
    config.labelLanguage = LabelLanguage::escpos;
    config.cut = false;
    // Only ESC/POS labels depend on the paper: 58 mm gives 32 columns and 384 dots. The label size
    // and dpi are not passed on, while the cut setting is.
    EXPECT_EQ(ReceiptPrinterService::labelBytes(config, labels, ReceiptWidth::mm58),
              tagLabelsEscPos(labels, EscPosCharset::pc858, 32, false, 384));
    config.columns = 40;
    // A column count set by hand replaces the one derived from the paper, but the width in dots
    // still follows the paper: 40 columns, 576 dots for 80 mm.
    EXPECT_EQ(ReceiptPrinterService::labelBytes(config, labels, ReceiptWidth::mm80),
              tagLabelsEscPos(labels, EscPosCharset::pc858, 40, false, 576));

    config.connection = PrinterConnection::network;
    config.host = QStringLiteral("10.0.0.9");
    config.port = 9101;
    const auto network = defaultTransport(config);
    // The cast gives null for another transport class, so ASSERT_TRUE checks the class before its
    // accessors are used.
    const auto* tcp = dynamic_cast<const NetworkPrinterTransport*>(network.get());
    ASSERT_TRUE(tcp);
    EXPECT_EQ(tcp->host(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(tcp->port(), 9101);
    EXPECT_EQ(tcp->timeout(), std::chrono::seconds(5));
    // Every connection other than `network` ends at the spooler transport, `none` and `inherit`
    // included. The queue name is handed over as typed, spaces kept.
    for (PrinterConnection other : { PrinterConnection::windows, PrinterConnection::none, PrinterConnection::inherit }) {
        config.connection = other;
        config.printerName = QStringLiteral(" POS-80 ");
        const auto spooler = defaultTransport(config);
        const auto* queue = dynamic_cast<const SpoolerPrinterTransport*>(spooler.get());
        ASSERT_TRUE(queue);
        EXPECT_EQ(queue->printerName(), QStringLiteral(" POS-80 "));
    }
}

TEST_F(PrintingSettingsTest, print_settings_defaults_damaged_values_and_saving)
{
    const PrintSettings defaults;
    EXPECT_EQ(m_settings->load(m_session.establishment.id), defaults);
    EXPECT_EQ(defaults.receiptFooter, QStringLiteral("Merci de votre visite !"));
    EXPECT_EQ(defaults.toJson().dump(),
              R"({"receiptWidth":"mm80","receiptFooter":"Merci de votre visite !","invoiceFooter":null,"autoPrint":"none","showLogoOnReceipt":true})");

    const auto stored = [&](const QString& value) {
        AppSettings(*m_database).write(QStringLiteral("print_settings"), value, m_session.establishment.id);
        return m_settings->load(m_session.establishment.id);
    };
    // In the last value each field present has a wrong type or an unknown name, and each falls
    // back alone instead of making the load fail.
    for (const QString& value : { QStringLiteral("{}"), QStringLiteral("pas du JSON"), QStringLiteral("[]"), QStringLiteral("\"texte\""),
                                  QStringLiteral(R"({"receiptWidth":"mm100","receiptFooter":12,"autoPrint":"tout","showLogoOnReceipt":"oui"})") })
        EXPECT_EQ(stored(value), defaults) << value.toStdString();

    PrintSettings changed;
    changed.receiptWidth = ReceiptWidth::mm58;
    changed.receiptFooter = QString();
    changed.invoiceFooter = QStringLiteral("Orange Money : 07 00 00 00");
    changed.autoPrint = AutoPrint::invoice;
    changed.showLogoOnReceipt = false;
    m_settings->save(m_session, changed);
    // An emptied footer stays empty: the key is present.
    EXPECT_EQ(m_settings->load(m_session.establishment.id), changed);
    // The raw writes above leave no audit entry, so the single row is the one made by save.
    const std::vector<AuditLog> rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].action, QStringLiteral("print_settings"));
    EXPECT_EQ(rows[0].entityType, QStringLiteral("establishment"));
    EXPECT_EQ(rows[0].entityId, m_session.establishment.id);
    EXPECT_EQ(rows[0].newValues, QString::fromStdString(changed.toJson().dump()));

    // The refused save carries the defaults, so had it been written the reload below would no
    // longer equal `changed`.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_settings->save(without(QStringLiteral("settings.update")), defaults); }),
              QStringLiteral("Action non autorisée (settings.update)."));
    EXPECT_EQ(m_settings->load(m_session.establishment.id), changed);
}

// The footer is looked up in three steps: the one in the saved print settings if its key is there,
// then a non-blank receipt_footer of the same establishment, then the built-in message.
TEST_F(PrintingSettingsTest, receipts_end_with_the_message_typed_at_set_up_until_the_settings_change_it)
{
    const QString shop = m_session.establishment.id;
    // A blank message at set-up leaves the usual one.
    AppSettings(*m_database).write(QStringLiteral("receipt_footer"), QStringLiteral("  "), shop);
    EXPECT_EQ(m_settings->load(shop).receiptFooter, QStringLiteral("Merci de votre visite !"));
    AppSettings(*m_database).write(QStringLiteral("receipt_footer"), QStringLiteral("Merci pour votre confiance !"), shop);
    EXPECT_EQ(m_settings->load(shop).receiptFooter, QStringLiteral("Merci pour votre confiance !"));
    // Another establishment keeps the usual message.
    EXPECT_EQ(m_settings->load(QStringLiteral("autre-etablissement")).receiptFooter, QStringLiteral("Merci de votre visite !"));

    // Saved settings without a footer (an older or damaged value) still take the set-up's.
    AppSettings(*m_database).write(QStringLiteral("print_settings"), QStringLiteral(R"({"receiptWidth":"mm58"})"), shop);
    EXPECT_EQ(m_settings->load(shop).receiptFooter, QStringLiteral("Merci pour votre confiance !"));
    EXPECT_EQ(m_settings->load(shop).receiptWidth, ReceiptWidth::mm58);

    // Once the settings hold a footer, even an emptied one, it is the receipts' own.
    PrintSettings changed;
    changed.receiptFooter = QString();
    m_settings->save(m_session, changed);
    EXPECT_EQ(m_settings->load(shop).receiptFooter, QString());
}

} // namespace
