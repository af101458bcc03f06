/*
 * Lets the user edit the loyalty switch and rates, with a worked example that follows the typing.
 * The constructor builds the widgets, connects them to refresh() and then loads the stored
 * settings. current() turns the fields into settings, or into nothing when one does not parse, and
 * both refresh() and save() rely on it. m_loaded stays false when the settings could not be read,
 * which keeps the inputs disabled and blocks saving, so defaults or blanks cannot overwrite the
 * stored values.
 */
#include "features/loyalty/presentation/loyalty_settings_card.h"

#include "features/loyalty/loyalty_service.h"

#include "core/theme/app_theme.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A labelled field 220 pixels wide with its unit after it.
QLineEdit* addField(FlowLayout* flow, const QString& label, const QString& unit, const QString& objectName, QWidget* parent)
{
    // The box owns the caption, the field and the unit, and belongs to parent; the returned
    // pointer is for access only and must not be deleted.
    auto* box = new QWidget(parent);
    box->setFixedWidth(220);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label, box);
    caption->setProperty("role", "fieldLabel");
    column->addWidget(caption);
    auto* row = new QHBoxLayout;
    auto* field = new QLineEdit(box);
    field->setObjectName(objectName);
    field->setAccessibleName(label);
    row->addWidget(field, 1);
    row->addWidget(new QLabel(unit, box));
    column->addLayout(row);
    flow->addWidget(box);
    return field;
}

} // namespace

LoyaltySettingsCard::LoyaltySettingsCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_currency(currentCurrency(&context.requireSession()))
{
    setObjectName(QStringLiteral("loyaltySettingsCard"));
    setProperty("role", "card");
    // Maximum keeps the card from growing taller than its content needs when the screen has room
    // to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::cardPadding());
    layout->setSpacing(12);

    auto* switchRow = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(::tr(QStringLiteral("Fidélité clients")), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* subtitle = new QLabel(::tr(QStringLiteral("Les clients identifiés gagnent des points à chaque achat et les "
                                                    "utilisent comme remise à la caisse.")),
                                this);
    subtitle->setProperty("role", "caption");
    subtitle->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    switchRow->addLayout(texts, 1);
    m_enabled = new QCheckBox(this);
    m_enabled->setObjectName(QStringLiteral("loyaltyEnabledSwitch"));
    // The checkbox has no text of its own, so assistive tools get the title as its name.
    m_enabled->setAccessibleName(title->text());
    switchRow->addWidget(m_enabled, 0, Qt::AlignVCenter);
    layout->addLayout(switchRow);

    auto* fields = new QWidget(this);
    auto* flow = new FlowLayout(fields, 12);
    m_spend = addField(flow, ::tr(QStringLiteral("1 point tous les")), m_currency.symbol, QStringLiteral("spendPerPointField"), fields);
    m_value = addField(flow, ::tr(QStringLiteral("Valeur d'un point")), m_currency.symbol, QStringLiteral("pointValueField"), fields);
    m_minimum = addField(flow, ::tr(QStringLiteral("Minimum à utiliser")), ::tr(QStringLiteral("points")),
                         QStringLiteral("minRedeemField"), fields);
    layout->addWidget(fields);

    m_example = new QLabel(this);
    m_example->setObjectName(QStringLiteral("loyaltyExample"));
    m_example->setProperty("role", "caption");
    m_example->setWordWrap(true);
    layout->addWidget(m_example);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_save = new QPushButton(::tr(QStringLiteral("Enregistrer")), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", "filled");
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // Connected before the values are loaded, so each change below already runs refresh(),
    // harmlessly: m_loaded is still false and everything stays disabled.
    connect(m_enabled, &QCheckBox::toggled, this, &LoyaltySettingsCard::refresh);
    for (QLineEdit* field : { m_spend, m_value, m_minimum })
        connect(field, &QLineEdit::textChanged, this, &LoyaltySettingsCard::refresh);
    connect(m_save, &QPushButton::clicked, this, &LoyaltySettingsCard::save);

    // An unreadable setting leaves the card disabled rather than showing values that were not stored.
    try {
        const LoyaltySettings stored = m_context.service<LoyaltyService>().settings();
        const AppSession* session = &m_context.requireSession();
        m_enabled->setChecked(stored.enabled);
        // Amounts are stored in minor units; they are shown here as input text in the session's
        // currency, the form that current() parses back.
        m_spend->setText(moneyInput(session, stored.spendPerPoint));
        m_value->setText(moneyInput(session, stored.pointValue));
        m_minimum->setText(QString::number(stored.minRedeem));
        // Set only once every field is filled: an exception at any step above leaves it false.
        m_loaded = true;
    } catch (...) {
    }
    // Needed even after the signals above: the last of them fired before m_loaded became true, and
    // after a failed read there may have been none.
    refresh();
}

std::optional<LoyaltySettings> LoyaltySettingsCard::current() const
{
    const std::optional<qint64> spend = m_currency.parse(m_spend->text());
    const std::optional<qint64> value = m_currency.parse(m_value->text());
    // toLongLong clears this for an empty text, for "100.5" or for a number too large, so none of
    // them is taken for a minimum of 0.
    bool whole = false;
    const qint64 minimum = m_minimum->text().trimmed().toLongLong(&whole);
    if (!spend || !value || !whole)
        return std::nullopt;
    // Only the form is checked here. A rate of 0 may come through and is then refused by
    // LoyaltyService::saveSettings.
    return LoyaltySettings { .enabled = m_enabled->isChecked(), .spendPerPoint = *spend, .pointValue = *value,
                             .minRedeem = minimum };
}

std::optional<QString> LoyaltySettingsCard::exampleText(const LoyaltySettings& settings, const Currency& currency)
{
    // Without a positive spendPerPoint there is no purchase to quote, and a 0 would be divided by
    // below.
    if (settings.spendPerPoint <= 0)
        return std::nullopt;
    // Computed in double because integer division would lose small rates. With 1000 and 5, a
    // purchase of 100000 minor units earns 100 points worth 500, and 5 × 100 / 1000 gives 0.5 %.
    const double rate = double(settings.pointValue) * 100.0 / double(settings.spendPerPoint);
    return ::tr(QStringLiteral("Exemple : un achat de {a} rapporte 100 points, qui valent {b} de remise ({c} % rendus)."),
                { { QStringLiteral("a"), currency.format(settings.spendPerPoint * 100) },
                  { QStringLiteral("b"), currency.format(settings.pointValue * 100) },
                  { QStringLiteral("c"), QString::number(rate, 'f', 1) } });
}

void LoyaltySettingsCard::refresh()
{
    // The list type is spelled out because the checkbox and the line edits have different pointer
    // types. Enabling a widget emits neither toggled nor textChanged, so refresh() does not call
    // itself.
    for (QWidget* widget : std::initializer_list<QWidget*> { m_enabled, m_spend, m_value, m_minimum })
        widget->setEnabled(m_loaded);
    const std::optional<LoyaltySettings> values = current();
    const std::optional<QString> example = values ? exampleText(*values, m_currency) : std::nullopt;
    m_example->setVisible(example.has_value());
    m_example->setText(example.value_or(QString()));
    // This depends on the fields parsing, not on the example: with a spendPerPoint of 0 the
    // example is hidden but the button stays active, and the service gives the reason for
    // refusing.
    m_save->setEnabled(m_loaded && values.has_value());
}

void LoyaltySettingsCard::save()
{
    // Fields are parsed again at the click, and the button's own conditions are repeated so that
    // save() holds without relying on its state.
    const std::optional<LoyaltySettings> values = current();
    if (!m_loaded || !values)
        return;
    // The rates are saved even with the switch off, so they are still there when it is turned on
    // again. The fields are not reloaded, so what was typed stays after a refusal.
    runGuarded(this, [&] { m_context.service<LoyaltyService>().saveSettings(m_context.requireSession(), *values); },
               ::tr(QStringLiteral("Programme de fidélité enregistré.")));
}
