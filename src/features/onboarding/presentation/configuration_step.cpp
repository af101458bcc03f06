/*
 * Gathers the tax rate, the receipt message and the accepted payment methods, writing each change
 * into the answers as it happens. The two texts are stored as typed, without being parsed here.
 * Each payment chip adds or removes its own code in the answers' list, and m_chips keeps the chips
 * by code for paymentChip(). The card at the bottom is purely informative and has no handler.
 */
#include "features/onboarding/presentation/configuration_step.h"

#include "features/onboarding/domain/payment_method_choices.h"
#include "features/onboarding/domain/wizard_answers.h"
#include "features/onboarding/presentation/choice_chip.h"
#include "features/onboarding/presentation/wizard_form.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/flow_layout.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The small icon that leads the card of what is created besides.
class InfoMark final : public QWidget
{
public:
    // The fixed size gives the layout a size to reserve, since a bare widget has no size hint of
    // its own.
    explicit InfoMark(QWidget* parent) : QWidget(parent) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        paintAppIcon(painter, QRectF(rect()), AppIconKind::infoCircle, AppTheme::light().primary());
    }
};

} // namespace

ConfigurationStep::ConfigurationStep(WizardAnswers& answers, QWidget* parent)
    : QWidget(parent)
    , m_answers(answers)
{
    setObjectName(QStringLiteral("configurationStep"));

    QLineEdit* taxRate = wizardLineEdit(QStringLiteral("taxRateField"), answers.taxRate);
    taxRate->setPlaceholderText(::tr(QStringLiteral("ex. 19,25")));
    // Suggests a numeric on-screen keyboard; other characters can still be typed and reach the
    // answers.
    taxRate->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    taxRate->setMaximumWidth(220);
    setFocusProxy(taxRate);
    QLineEdit* footer = wizardLineEdit(QStringLiteral("receiptFooterField"), answers.receiptFooter);

    auto* chips = new QWidget(this);
    auto* chipFlow = new FlowLayout(chips, 8);
    for (const PaymentMethodChoice& choice : paymentMethodChoices()) {
        auto* chip = new ChoiceChip(choice.name, chips);
        chip->setObjectName(QStringLiteral("paymentChip_") + choice.code);
        // Must come before the connection below: setChecked(true) emits toggled, and the handler
        // would then move the code to the end of the list while the step is only being built.
        chip->setChecked(answers.paymentMethods.contains(choice.code));
        chipFlow->addWidget(chip);
        m_chips.insert(choice.code, chip);
        const QString code = choice.code;
        // Listens to toggled rather than clicked, so a chip switched by code through paymentChip()
        // updates the answers as well.
        connect(chip, &ChoiceChip::toggled, this, [this, code](bool chosen) {
            // Removing first keeps a code from appearing twice. The list follows the order of
            // selection: from [a, b], clearing a and choosing it again gives [b, a].
            m_answers.paymentMethods.removeAll(code);
            if (chosen)
                m_answers.paymentMethods.append(code);
        });
    }
    // The chip area wraps, so its height has to be worked out from the width it is given.
    QSizePolicy chipPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    chipPolicy.setHeightForWidth(true);
    chips->setSizePolicy(chipPolicy);
    auto* methods = new QWidget(this);
    auto* methodsLayout = new QVBoxLayout(methods);
    methodsLayout->setContentsMargins(0, 0, 0, 0);
    methodsLayout->setSpacing(8);
    auto* methodsLabel = new QLabel(::tr(QStringLiteral("Moyens de paiement acceptés")), methods);
    methodsLabel->setProperty("role", "fieldLabel");
    methodsLayout->addWidget(methodsLabel);
    methodsLayout->addWidget(chips);

    auto* created = new QFrame(this);
    created->setObjectName(QStringLiteral("createdCard"));
    created->setProperty("role", "card");
    auto* createdText = new QLabel(
        ::tr(QStringLiteral("Seront également créés : un magasin principal, une caisse principale, les unités courantes, "
                            "les catégories de dépenses et les 7 profils utilisateurs (Administrateur, Responsable, "
                            "Caissier, Gestionnaire de stock, Comptable, Commercial, Employé). La synchronisation Cloud "
                            "pourra être activée ensuite.")),
        created);
    createdText->setWordWrap(true);
    createdText->setProperty("role", "secondary");
    auto* createdLayout = new QHBoxLayout(created);
    createdLayout->setContentsMargins(AppTheme::compactCardPadding());
    createdLayout->setSpacing(12);
    // Aligned to the top so that the icon stays beside the first line when the text wraps over
    // several.
    createdLayout->addWidget(new InfoMark(created), 0, Qt::AlignTop);
    // The stretch gives the text the width left by the icon.
    createdLayout->addWidget(createdText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(labelledField(QStringLiteral("Taux de taxe par défaut (%)"), taxRate));
    layout->addWidget(methods);
    layout->addWidget(labelledField(QStringLiteral("Message en bas des reçus"), footer));
    layout->addWidget(created);
    // Takes the spare height, so the fields and the card keep their natural size.
    layout->addStretch(1);

    connect(taxRate, &QLineEdit::textChanged, this, [this](const QString& text) { m_answers.taxRate = text; });
    connect(footer, &QLineEdit::textChanged, this, [this](const QString& text) { m_answers.receiptFooter = text; });
}
