/*
 * Collects the answers for a new account and returns them unchecked as a NewUser. The roles passed
 * in fill the combo box, each item carrying its role's id as data, and values reads that id back
 * with the three typed texts. Accepting goes through the base dialog's submit, while cancelling
 * rejects directly.
 */
#include "features/users/presentation/new_user_dialog.h"

#include "core/database/generated/security_tables.h"
#include "core/i18n/translation.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/field_label.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int dialogWidth = 420;

} // namespace

// Gives an index into the same list that fills the combo box, so both must keep one order. The
// first "cashier" role wins; without one the result is 0, even for an empty list, where 0 is not a
// valid index.
int preselectedRole(const std::vector<Role>& roles)
{
    for (std::size_t i = 0; i < roles.size(); ++i) {
        if (roles[i].code == QStringLiteral("cashier"))
            return static_cast<int>(i);
    }
    return 0;
}

NewUserDialog::NewUserDialog(const std::vector<Role>& roles, int preselected, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Nouvel utilisateur")), parent)
    , m_fullName(new QLineEdit(this))
    , m_username(new QLineEdit(this))
    , m_password(new PasswordField({ .label = ::tr(QStringLiteral("Mot de passe *")) }, this))
    , m_role(new QComboBox(this))
{
    setObjectName(QStringLiteral("newUserDialog"));
    setFixedWidth(dialogWidth);

    m_fullName->setObjectName(QStringLiteral("newUserFullName"));
    m_username->setObjectName(QStringLiteral("newUserUsername"));
    // These hints only steer on-screen keyboards and restrict nothing: capitals can still be
    // typed, and UserService::create lower-cases them through normalizedUsername.
    m_username->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhPreferLowercase | Qt::ImhNoPredictiveText);
    m_role->setObjectName(QStringLiteral("newUserRole"));
    for (const Role& role : roles)
        m_role->addItem(role.name, role.id);
    // An index out of range is ignored. With three roles, 0 to 2 are applied, while -1 or 3 leaves
    // the first item, which QComboBox selects by itself when filled. This also covers
    // preselectedRole's 0 for an empty list.
    if (preselected >= 0 && preselected < m_role->count())
        m_role->setCurrentIndex(preselected);

    auto* hint = new QLabel(::tr(QStringLiteral("8 caractères min., lettres et chiffres")), this);
    hint->setObjectName(QStringLiteral("newUserPasswordHint"));
    hint->setProperty("role", "caption");

    QVBoxLayout* form = body();
    form->setSpacing(4);
    form->addWidget(fieldLabel(::tr(QStringLiteral("Nom complet *")), m_fullName, this));
    form->addWidget(m_fullName);
    form->addSpacing(10);
    form->addWidget(fieldLabel(::tr(QStringLiteral("Identifiant *")), m_username, this));
    form->addWidget(m_username);
    form->addSpacing(10);
    form->addWidget(m_password);
    form->addWidget(hint);
    form->addSpacing(10);
    form->addWidget(fieldLabel(::tr(QStringLiteral("Profil")), m_role, this));
    form->addWidget(m_role);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* create = addButton(::tr(QStringLiteral("Créer")), "filled", QStringLiteral("createButton"));
    create->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(create, &QPushButton::clicked, this, &StandardDialog::submit);

    // Each call links just two widgets, so the pairs are chained in visual order. The password
    // step names the inner line edit, the widget that takes the typing.
    setTabOrder(m_fullName, m_username);
    setTabOrder(m_username, m_password->lineEdit());
    setTabOrder(m_password->lineEdit(), m_role);
    m_fullName->setFocus(Qt::OtherFocusReason);
}

// The texts are returned as typed, untrimmed; UserService::create normalises and validates them.
// The role is identified by its id, not its displayed name, so two roles of the same name stay
// distinct. With no role to select, roleId is empty.
NewUser NewUserDialog::values() const
{
    return NewUser { .fullName = m_fullName->text(),
                     .password = m_password->text(),
                     .roleId = m_role->currentData().toString(),
                     .username = m_username->text() };
}
