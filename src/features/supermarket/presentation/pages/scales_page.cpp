/*
 * Shows how weighed-goods barcodes are read, lets a permitted user change that, tries codes
 * against the catalogue and exports the articles sold by weight. The constructor builds the
 * widgets, loads settings and articles for the session's establishment, then fills the form and
 * table from m_settings and m_articles. Control changes go straight into m_settings, except the
 * prefixes, which stay as text until _edited() parses them. Saving and testing both start from
 * _edited(), so a test reflects unsaved changes. In both, a failed service call leaves the
 * settings and the last test message as they were.
 */
#include "features/supermarket/presentation/pages/scales_page.h"

#include "features/supermarket/data/supermarket_service.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/documents/document_files.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

// Word wrap lets a long text continue on further lines instead of forcing its container wider.
QLabel* hint(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    return label;
}

} // namespace

// Builds the page in three stages: widgets, then connections, then data. Without a session the
// page still appears, with its settings disabled, no export button, default settings and an empty
// article list.
ScalesPage::ScalesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("scalesPage"));
    const AppSession* session = m_context.currentSession();
    const bool canUpdate = session && session->can(QStringLiteral("supermarket.update"));
    QList<QWidget*> actions;
    // The button exists only with the export right. Otherwise m_export stays null, so callers of
    // exportButton() must check for null.
    if (session && session->can(QStringLiteral("supermarket.export"))) {
        m_export = new QPushButton(::tr(QStringLiteral("Fichier articles (CSV)")));
        m_export->setObjectName(QStringLiteral("exportArticlesButton"));
        m_export->setIcon(appIcon(AppIconKind::download, AppTheme::light().primary()));
        connect(m_export, &QPushButton::clicked, this, [this] { exportArticles(); });
        actions << m_export;
    }

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(body);
    card->setProperty("role", "card");
    auto* form = new QVBoxLayout(card);
    form->addWidget(heading(::tr(QStringLiteral("Format des étiquettes")), card));
    // Created empty because its wording depends on the digit count and value kind; showSettings()
    // fills it once the settings are loaded.
    m_explanation = hint(QString(), card);
    form->addWidget(m_explanation);
    m_enabled = new QCheckBox(::tr(QStringLiteral("Lire les codes à poids variable en caisse")), card);
    m_enabled->setObjectName(QStringLiteral("labelsEnabled"));
    form->addWidget(m_enabled);
    auto* fields = new QHBoxLayout;
    auto* prefixColumn = new QVBoxLayout;
    prefixColumn->addWidget(new QLabel(::tr(QStringLiteral("Préfixes")), card));
    m_prefixes = new QLineEdit(card);
    m_prefixes->setObjectName(QStringLiteral("labelPrefixes"));
    prefixColumn->addWidget(m_prefixes);
    prefixColumn->addWidget(hint(::tr(QStringLiteral("De 20 à 29, séparés par des virgules")), card));
    fields->addLayout(prefixColumn, 2);
    auto* digitsColumn = new QVBoxLayout;
    digitsColumn->addWidget(new QLabel(::tr(QStringLiteral("Chiffres du PLU")), card));
    m_digits = new QComboBox(card);
    m_digits->setObjectName(QStringLiteral("labelDigits"));
    // The number is stored as item data as well as text, so showSettings() can look it up with
    // findData and the handler can read it back without parsing the label.
    for (int digits : { 4, 5, 6 })
        m_digits->addItem(QString::number(digits), digits);
    digitsColumn->addWidget(m_digits);
    digitsColumn->addStretch(1);
    fields->addLayout(digitsColumn, 1);
    // The order of the segments matters: index 0 is weight and index 1 is price, both in the
    // selectedChanged handler and in showSettings().
    m_kind = new SegmentedControl({ weightValueKindLabel(WeightValueKind::weight), weightValueKindLabel(WeightValueKind::price) }, 0, card);
    fields->addWidget(m_kind, 0, Qt::AlignTop);
    auto* decimalsColumn = new QVBoxLayout;
    m_decimalsLabel = new QLabel(::tr(QStringLiteral("Unité du poids")), card);
    decimalsColumn->addWidget(m_decimalsLabel);
    m_decimals = new QComboBox(card);
    // The item data is the number of decimals of a kilogram: a printed 1234 means 1.234 kg in
    // grams (3) and 12.34 kg in decagrams (2).
    m_decimals->addItem(::tr(QStringLiteral("Grammes")), 3);
    m_decimals->addItem(::tr(QStringLiteral("Décagrammes (10 g)")), 2);
    decimalsColumn->addWidget(m_decimals);
    decimalsColumn->addStretch(1);
    fields->addLayout(decimalsColumn, 1);
    form->addLayout(fields);
    if (canUpdate) {
        auto* saveButton = new QPushButton(::tr(QStringLiteral("Enregistrer")), card);
        saveButton->setObjectName(QStringLiteral("saveLabelsButton"));
        saveButton->setProperty("variant", "filled");
        connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
        form->addWidget(saveButton, 0, Qt::AlignRight);
    }
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::HLine);
    form->addWidget(divider);
    auto* testRow = new QHBoxLayout;
    m_test = new QLineEdit(card);
    m_test->setObjectName(QStringLiteral("labelTest"));
    m_test->setPlaceholderText(::tr(QStringLiteral("Tester un code (scannez une étiquette)")));
    auto* testButton = new QPushButton(::tr(QStringLiteral("Tester")), card);
    testRow->addWidget(m_test, 1);
    testRow->addWidget(testButton);
    form->addLayout(testRow);
    m_testMessage = new QLabel(card);
    m_testMessage->setObjectName(QStringLiteral("labelTestMessage"));
    m_testMessage->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_testMessage->hide();
    form->addWidget(m_testMessage);
    column->addWidget(card);
    column->addSpacing(12);
    column->addWidget(heading(::tr(QStringLiteral("Articles vendus au poids")), body));
    auto* articles = new QFrame(body);
    articles->setProperty("role", "card");
    auto* articlesLayout = new QVBoxLayout(articles);
    m_noArticles = hint(::tr(QStringLiteral("Aucun article vendu au poids : choisissez une unité à décimales (kg) et une "
                                            "référence numérique (PLU).")),
                        articles);
    // Column 4 carries both the mark and the flag that markedRows() reads, so a change of column
    // order must be made in showArticles() and markedRows() too.
    m_table = new QTableWidget(0, 5, articles);
    m_table->setObjectName(QStringLiteral("scaleArticles"));
    m_table->setHorizontalHeaderLabels({ ::tr(QStringLiteral("PLU")), ::tr(QStringLiteral("Article")), ::tr(QStringLiteral("Prix")),
                                         ::tr(QStringLiteral("Unité")), ::tr(QStringLiteral("Balance")) });
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMinimumHeight(220);
    articlesLayout->addWidget(m_noArticles);
    articlesLayout->addWidget(m_table);
    column->addWidget(articles);
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of body here, which was created without a parent.
    scroll->setWidget(body);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PageScaffold(QStringLiteral("Balances et produits pesés"),
                                       QStringLiteral("Codes-barres à poids variable imprimés par les balances, lus directement en caisse."),
                                       actions, scroll, this));

    // Without the update right the settings stay readable but locked. The test field and its
    // button are not in this list, so a code can still be tried.
    for (QWidget* field : std::initializer_list<QWidget*> { m_enabled, m_prefixes, m_digits, m_kind, m_decimals })
        field->setEnabled(canUpdate);
    // setChecked() in showSettings() can trigger this too, but it passes the value already held in
    // m_settings, so nothing changes.
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) { m_settings.enabled = on; });
    // activated is emitted for a user's choice and not by setCurrentIndex(), so showSettings() can
    // set the box without re-entering this handler. The digit count affects both the explanation
    // and which references fit, hence the two refreshes.
    connect(m_digits, &QComboBox::activated, this, [this](int index) {
        m_settings.itemDigits = m_digits->itemData(index).toInt();
        showSettings();
        showArticles();
    });
    // The refresh is needed because the value kind changes the explanation and decides whether the
    // weight unit is shown.
    connect(m_kind, &SegmentedControl::selectedChanged, this, [this](int index) {
        m_settings.valueKind = index == 1 ? WeightValueKind::price : WeightValueKind::weight;
        showSettings();
    });
    // No refresh follows, as neither the explanation nor the article marks depend on the weight
    // unit.
    connect(m_decimals, &QComboBox::activated, this,
            [this](int index) { m_settings.weightDecimals = m_decimals->itemData(index).toInt(); });
    connect(testButton, &QPushButton::clicked, this, &ScalesPage::runTest);
    connect(m_test, &QLineEdit::returnPressed, this, &ScalesPage::runTest);

    if (session) {
        // The settings and the articles are read under separate guards, so a failure of one does
        // not stop the other. A read without a result falls back to default settings or an empty
        // list.
        const std::optional<WeightBarcodeSettings> stored =
            runGuarded(this, [&] { return m_context.service<SupermarketService>().barcodeSettings(session->establishment.id); });
        m_settings = stored.value_or(WeightBarcodeSettings {});
        const auto articlesRead = runGuarded(this, [&] { return m_context.service<SupermarketService>().scaleArticles(session->establishment.id); });
        m_articles = articlesRead.value_or(decltype(m_articles) {});
    }
    // The prefix text is filled here and not in showSettings(), which also runs after a change of
    // digits or value kind and would then wipe prefixes typed but not yet saved.
    m_prefixes->setText(m_settings.prefixes.join(QStringLiteral(", ")));
    showSettings();
    showArticles();
}

// Redraws the controls from m_settings, so the member must hold the new value before the call. The
// value's length in the explanation is 10 - itemDigits: of 13 digits, 2 go to the prefix and 1 to
// the check digit, so a 4-digit PLU leaves 6 for the weight or price.
void ScalesPage::showSettings()
{
    m_enabled->setChecked(m_settings.enabled);
    // findData() gives -1 for a value the box does not offer, which would leave the box blank; the
    // floor of 0 shows the first entry instead. The weight unit below is handled the same way.
    m_digits->setCurrentIndex(std::max(0, m_digits->findData(m_settings.itemDigits)));
    const bool price = m_settings.valueKind == WeightValueKind::price;
    m_kind->setSelected(price ? 1 : 0);
    m_decimals->setCurrentIndex(std::max(0, m_decimals->findData(m_settings.weightDecimals)));
    // A price has no weight unit. Hiding the box leaves weightDecimals untouched, so the earlier
    // choice is back when the user returns to weight.
    m_decimalsLabel->setVisible(!price);
    m_decimals->setVisible(!price);
    // The two words of the value are shown as they stand.
    m_explanation->setText(::tr(QStringLiteral("EAN-13 : préfixe (2 chiffres) + PLU ({a} chiffres) + {b} ({c} chiffres) + clé. "
                                               "Le PLU est la référence numérique de l'article dans OStrel."),
                                { { QStringLiteral("a"), m_settings.itemDigits },
                                  { QStringLiteral("b"), price ? QStringLiteral("prix") : QStringLiteral("poids") },
                                  { QStringLiteral("c"), 10 - m_settings.itemDigits } }));
}

// Rebuilds the rows from m_articles, which is read once at construction. It must run again when
// itemDigits changes, since the marks depend on it. The table owns its items and deletes those
// that setItem() replaces, so repeated calls do not pile up.
void ScalesPage::showArticles()
{
    const AppSession* session = m_context.currentSession();
    // The plus sign requires at least one digit, so an article without a reference is marked as
    // unusable.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    m_table->setRowCount(static_cast<int>(m_articles.size()));
    for (int row = 0; row < static_cast<int>(m_articles.size()); ++row) {
        const auto& [product, unit] = m_articles[static_cast<size_t>(row)];
        const QString reference = product.sku.value_or(QString());
        // The length counts characters, leading zeros included: "01234" fits 5 or 6 digits but is
        // marked when the PLU has 4.
        const bool usable = digits.match(reference).hasMatch() && reference.size() <= m_settings.itemDigits;
        // The dash is for display only; the check above works on the reference itself.
        m_table->setItem(row, 0, new QTableWidgetItem(reference.isEmpty() ? QStringLiteral("—") : reference));
        m_table->setItem(row, 1, new QTableWidgetItem(product.name));
        auto* price = new QTableWidgetItem(formatMoney(session, product.salePrice));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, 2, price);
        m_table->setItem(row, 3, new QTableWidgetItem(unit ? unit->symbol : QString()));
        auto* mark = new QTableWidgetItem(appIcon(usable ? AppIconKind::checkCircle : AppIconKind::errorCircle,
                                                  usable ? AppTheme::success() : AppTheme::light().error()),
                                          QString());
        // The flag is true for an unusable article. It lets markedRows() find the marks without
        // comparing icons.
        mark->setData(Qt::UserRole, !usable);
        if (!usable)
            mark->setToolTip(::tr(QStringLiteral("Référence non numérique ou trop longue : article absent du fichier des balances.")));
        m_table->setItem(row, 4, mark);
    }
    m_noArticles->setVisible(m_articles.empty());
    m_table->setVisible(!m_articles.empty());
}

// Combines the live members of m_settings with the prefixes as typed, without changing the page.
// The pieces keep their order and any duplicates.
WeightBarcodeSettings ScalesPage::_edited() const
{
    // A run of separators counts as one, so "20, 21;22" splits into 20, 21 and 22.
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    // The copy already holds the switch, digits, value kind and weight unit, because their
    // handlers update m_settings at once; only the prefixes need replacing.
    WeightBarcodeSettings edited = m_settings;
    edited.prefixes.clear();
    // A leading or trailing separator, or an empty field, yields an empty piece. Dropping it means
    // that an empty field gives an empty list rather than one blank prefix.
    for (const QString& piece : m_prefixes->text().split(separators))
        if (!piece.trimmed().isEmpty())
            edited.prefixes << piece.trimmed();
    return edited;
}

// Returns false both without a session and when the guarded call fails; the typed text stays in
// place in either case.
bool ScalesPage::save()
{
    const AppSession* session = m_context.currentSession();
    if (!session)
        return false;
    const WeightBarcodeSettings edited = _edited();
    // The service call gets its own copy of the session, independent of the pointer returned by
    // currentSession().
    const AppSession copy = *session;
    const bool saved = runGuarded(
        this, [&] { m_context.service<SupermarketService>().saveBarcodeSettings(copy, edited); },
        ::tr(QStringLiteral("Réglages enregistrés.")));
    // Adopted only after a successful save. In practice this brings in the parsed prefixes, as the
    // other members were already current.
    if (saved)
        m_settings = edited;
    return saved;
}

void ScalesPage::runTest()
{
    const AppSession* session = m_context.currentSession();
    if (!session)
        return;
    const QString code = m_test->text().trimmed();
    // The two optionals mean different things: the outer one is empty when the guarded call gave
    // no result, the inner one when the lookup ran but matched no article.
    const std::optional<std::optional<ScanResult>> result = runGuarded(
        this, [&] { return m_context.service<SupermarketService>().resolveScan(session->establishment.id, code, _edited()); });
    if (!result)
        return;
    // The EAN-13 check only picks the message here: a well-formed code points to an unknown prefix
    // or PLU, anything else to a misread or mistyped code.
    if (!*result) {
        setTestMessage(WeightBarcode::isValidEan13(code)
                           ? ::tr(QStringLiteral("Code valide mais aucun article ne correspond (préfixe ou PLU inconnu)."))
                           : QStringLiteral("Code non reconnu (13 chiffres, clé de contrôle EAN-13)."));
        return;
    }
    const ScanResult& found = **result;
    // Both conditions guard the calculation below, which dereferences the weight.
    if (!found.fromLabel || !found.weight) {
        setTestMessage(QStringLiteral("Article ordinaire : ") + found.product.name + QLatin1Char('.'));
        return;
    }
    const Currency currency = currentCurrency(session);
    // The weight is in thousandths of the unit, hence the division by 1000 after multiplying,
    // which keeps the precision until the end. A price of 250 and a weight of 1234 give 308500, or
    // 308.5, rounded to 309.
    const qint64 amount = divRoundHalfUp(found.product.salePrice * *found.weight, 1000);
    setTestMessage(found.product.name + QStringLiteral(" : ") + Qty::format(*found.weight) + QStringLiteral(" × ")
                   + currency.format(found.product.salePrice) + QStringLiteral(" = ") + currency.format(amount));
}

// Returns nothing without a session or when any step under the guard fails, so building the text
// and saving the file succeed or fail as one.
std::optional<QString> ScalesPage::exportArticles()
{
    const AppSession* session = m_context.currentSession();
    if (!session)
        return std::nullopt;
    const AppSession copy = *session;
    return runGuarded(
        this,
        [&] {
            // Only the session is passed, so edits not yet saved on this page are not handed to
            // the export.
            const QString text = m_context.service<SupermarketService>().scaleExportCsv(copy);
            return saveDocument(QStringLiteral("Balances"), QStringLiteral("articles-balances.csv"),
                                SupermarketService::scaleFileBytes(text));
        },
        ::tr(QStringLiteral("Fichier articles enregistré dans Documents\\OStrel\\Balances.")));
}

// isVisibleTo() asks whether the label would show if the page did, so the message can be read even
// while the page itself is not on screen. Before the first outcome the label is hidden and the
// result is empty.
QString ScalesPage::testMessage() const
{
    return m_testMessage->isVisibleTo(this) ? m_testMessage->text() : QString();
}

// The label starts hidden so that it takes no room in the card, and is revealed with its first
// outcome.
void ScalesPage::setTestMessage(const QString& text)
{
    m_testMessage->setText(text);
    m_testMessage->show();
}

// Relies on showArticles() having put an item in column 4 of each row. The row numbers are in
// ascending order and match the indexes of m_articles.
std::vector<int> ScalesPage::markedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (m_table->item(row, 4)->data(Qt::UserRole).toBool())
            rows.push_back(row);
    return rows;
}
