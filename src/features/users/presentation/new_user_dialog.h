#pragma once

// The form of a new account: full name, identifier, password and role, as typed. It checks
// nothing itself: UserService::create holds the rules and gives the messages.

#include "shared/widgets/standard_dialog.h"

#include "features/users/data/user_service.h"

#include "core/database/generated/security_tables.h"

#include <vector>

class PasswordField;
class QComboBox;
class QLineEdit;

class NewUserDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `roles` fill the "Profil" list in their order; the list starts on `preselected` (an index
    // into `roles`).
    NewUserDialog(const std::vector<Role>& roles, int preselected, QWidget* parent = nullptr);

    // The answers as typed, with the chosen role's id.
    NewUser values() const;

    QLineEdit* fullNameField() const { return m_fullName; }
    QLineEdit* usernameField() const { return m_username; }
    PasswordField* passwordField() const { return m_password; }
    QComboBox* roleField() const { return m_role; }

private:
    QLineEdit* m_fullName;
    QLineEdit* m_username;
    PasswordField* m_password;
    QComboBox* m_role;
};

// The role the form starts on: the first coded "cashier", else the first; 0 for an empty list.
int preselectedRole(const std::vector<Role>& roles);
