/*
 * Builds the company form from the answers and keeps them up to date while the user edits. Text
 * fields are tied to their member of the answers by one small helper, while the currency and time
 * zone lists store the code attached to the selected item rather than its visible text. The lists
 * are a combo box subclass that paints its own chevron.
 */
#include "features/onboarding/presentation/company_step.h"

#include "features/onboarding/domain/wizard_answers.h"
#include "features/onboarding/presentation/wizard_form.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>

namespace {

// The time zones offered, the default first.
const QStringList& timeZones()
{
    // Built on the first call and kept for the life of the program, so returning a reference is
    // valid. The order matters: the first zone is the one selected when the answers' zone is not
    // in the list.
    static const QStringList zones = {
        QStringLiteral("Africa/Douala"), QStringLiteral("Africa/Lagos"),    QStringLiteral("Africa/Abidjan"),
        QStringLiteral("Africa/Dakar"),  QStringLiteral("Africa/Kinshasa"), QStringLiteral("Europe/Paris"),
    };
    return zones;
}

// A drop-down list that shows it is one: a chevron at its end, which the application's
// stylesheet leaves out.
class ChoiceList final : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    // The base class draws the whole box first and the chevron goes over it; in the other order
    // the box would cover the chevron. The second painter can open on the widget because the
    // base's own has ended by then.
    void paintEvent(QPaintEvent* event) override
    {
        QComboBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme theme = AppTheme::light();
        // A disabled list gets the paler outline colour, so its chevron fades with it.
        painter.setPen(QPen(isEnabled() ? theme.secondaryText() : theme.outline(), 1.8, Qt::SolidLine, Qt::RoundCap,
                            Qt::RoundJoin));
        // The chevron sits 17 px from the right edge and 1 px below the middle. In a box of 200 by
        // 36 the centre is (183, 19), and the line runs from (178.5, 16.5) down to (183, 21) and
        // up to (187.5, 16.5).
        const QPointF centre(width() - 17.0, height() / 2.0 + 1.0);
        painter.drawPolyline(QPolygonF({ centre + QPointF(-4.5, -2.5), centre + QPointF(0, 2), centre + QPointF(4.5, -2.5) }));
    }
};

QComboBox* choiceList(const QString& objectName, QWidget* parent)
{
    auto* list = new ChoiceList(parent);
    list->setObjectName(objectName);
    return list;
}

} // namespace

CompanyStep::CompanyStep(WizardAnswers& answers, QWidget* parent)
    : QWidget(parent)
    , m_answers(answers)
    , m_name(wizardLineEdit(QStringLiteral("nameField"), answers.name))
{
    setObjectName(QStringLiteral("companyStep"));
    // Giving focus to the step puts the cursor in the trade name.
    setFocusProxy(m_name);

    QLineEdit* legalName = wizardLineEdit(QStringLiteral("legalNameField"), answers.legalName);
    QLineEdit* address = wizardLineEdit(QStringLiteral("addressField"), answers.address);
    QLineEdit* city = wizardLineEdit(QStringLiteral("cityField"), answers.city);
    QLineEdit* country = wizardLineEdit(QStringLiteral("countryField"), answers.country);
    QLineEdit* phone = wizardLineEdit(QStringLiteral("phoneField"), answers.phone);
    QLineEdit* email = wizardLineEdit(QStringLiteral("emailField"), answers.email);
    QLineEdit* taxId = wizardLineEdit(QStringLiteral("taxIdField"), answers.taxId);
    m_name->setPlaceholderText(::tr(QStringLiteral("ex. Boutique Awa")));
    phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    email->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    QComboBox* currency = choiceList(QStringLiteral("currencyField"), this);
    // The code is attached as item data, so the visible text can change without touching what is
    // stored or looked up.
    for (const Currency& known : Currency::known())
        currency->addItem(QStringLiteral("%1 — %2").arg(known.code, known.symbol), known.code);
    // findData() gives -1 for a code not in the list, which qMax turns into 0, the first currency.
    currency->setCurrentIndex(qMax(0, currency->findData(answers.currencyCode)));

    QComboBox* timezone = choiceList(QStringLiteral("timezoneField"), this);
    for (const QString& zone : timeZones())
        timezone->addItem(zone, zone);
    // Same lookup as for the currency: "Africa/Dakar" selects index 3, and an unlisted zone
    // selects index 0.
    timezone->setCurrentIndex(qMax(0, timezone->findData(answers.timezone)));

    // A computer not yet set up has no language setting: the one language offered is French.
    QComboBox* language = choiceList(QStringLiteral("languageField"), this);
    language->addItem(::tr(QStringLiteral("Français")), QStringLiteral("fr"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(labelledField(QStringLiteral("Nom commercial *"), m_name), 0, 0);
    grid->addWidget(labelledField(QStringLiteral("Raison sociale"), legalName), 0, 1);
    grid->addWidget(labelledField(QStringLiteral("Adresse"), address), 1, 0, 1, 2);
    grid->addWidget(labelledField(QStringLiteral("Ville"), city), 2, 0);
    grid->addWidget(labelledField(QStringLiteral("Pays"), country), 2, 1);
    grid->addWidget(labelledField(QStringLiteral("Téléphone"), phone), 3, 0);
    grid->addWidget(labelledField(QStringLiteral("E-mail"), email), 3, 1);
    grid->addWidget(labelledField(QStringLiteral("Identifiant fiscal (NIU…)"), taxId), 4, 0);
    grid->addWidget(labelledField(QStringLiteral("Devise principale"), currency), 4, 1);
    grid->addWidget(labelledField(QStringLiteral("Fuseau horaire"), timezone), 5, 0);
    grid->addWidget(labelledField(QStringLiteral("Langue"), language), 5, 1);
    // Row 6 is empty and takes the spare height, which keeps the fields packed at the top.
    grid->setRowStretch(6, 1);

    // Takes a pointer to the member to fill, so one handler serves the eight text fields. The
    // inner lambda copies that pointer because it outlives this constructor, and reaches the
    // answers through the step.
    const auto bind = [this](QLineEdit* edit, QString WizardAnswers::*field) {
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& text) { m_answers.*field = text; });
    };
    bind(m_name, &WizardAnswers::name);
    bind(legalName, &WizardAnswers::legalName);
    bind(address, &WizardAnswers::address);
    bind(city, &WizardAnswers::city);
    bind(country, &WizardAnswers::country);
    bind(phone, &WizardAnswers::phone);
    bind(email, &WizardAnswers::email);
    bind(taxId, &WizardAnswers::taxId);
    // The signal's index is not needed: the current data already belongs to the new selection when
    // it is emitted.
    connect(currency, &QComboBox::currentIndexChanged, this,
            [this, currency] { m_answers.currencyCode = currency->currentData().toString(); });
    connect(timezone, &QComboBox::currentIndexChanged, this,
            [this, timezone] { m_answers.timezone = timezone->currentData().toString(); });
}
