/*
 * Collects the administrator's account: the fields start from the answers, and each edit is
 * written straight back into them. The starting texts are set before the signals are connected, so
 * filling the fields triggers no write. The step only gathers text and does not compare the
 * password with its confirmation.
 */
#include "features/onboarding/presentation/administrator_step.h"

#include "features/onboarding/domain/wizard_answers.h"
#include "features/onboarding/presentation/wizard_form.h"

#include "core/i18n/translation.h"
#include "shared/widgets/password_field.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The fields are created without a parent and get one when their layouts are installed below. Only
// those needed after construction or in several places are members; the identifier's field stays
// local.
AdministratorStep::AdministratorStep(WizardAnswers& answers, QWidget* parent)
    : QWidget(parent)
    , m_answers(answers)
    , m_fullName(wizardLineEdit(QStringLiteral("fullNameField"), answers.adminFullName))
    , m_password(new PasswordField({ .label = ::tr(QStringLiteral("Mot de passe *")),
                                     .placeholder = ::tr(QStringLiteral("8 caractères min., lettres et chiffres")) }))
    , m_confirmation(new PasswordField({ .label = ::tr(QStringLiteral("Confirmation *")) }))
{
    setObjectName(QStringLiteral("administratorStep"));
    // Giving focus to the step puts the cursor in the full name.
    setFocusProxy(m_fullName);

    QLineEdit* username = wizardLineEdit(QStringLiteral("usernameField"), answers.adminUsername);
    // Hints for on-screen keyboards, which would otherwise capitalise or complete the identifier;
    // they do not restrict what is typed.
    username->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setText(answers.password);
    m_confirmation->setObjectName(QStringLiteral("confirmationField"));
    m_confirmation->setText(answers.confirmation);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(14);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->addWidget(labelledField(QStringLiteral("Nom complet *"), m_fullName), 0, 0, 1, 2);
    grid->addWidget(labelledField(QStringLiteral("Identifiant de connexion *"), username), 1, 0, 1, 2);
    grid->addWidget(m_password, 2, 0);
    grid->addWidget(m_confirmation, 2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(stepIntro(
        QStringLiteral("Ce compte disposera de tous les droits. Conservez précieusement son mot de passe."), this));
    // Joining the grid to the step's layout is what makes the two password fields children of the
    // step.
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(m_fullName, &QLineEdit::textChanged, this, [this](const QString& text) { m_answers.adminFullName = text; });
    connect(username, &QLineEdit::textChanged, this, [this](const QString& text) { m_answers.adminUsername = text; });
    // PasswordField wraps a line edit, and the text changes are taken from that inner one.
    connect(m_password->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_answers.password = text; });
    connect(m_confirmation->lineEdit(), &QLineEdit::textChanged, this,
            [this](const QString& text) { m_answers.confirmation = text; });
}
