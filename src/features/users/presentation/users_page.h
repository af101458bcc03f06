#pragma once

// The users screen: the accounts linked to the session's establishment, each with its role and
// last sign-in, a switch to turn it off or on (with "users.update") and the creation of a new
// account (with "users.create").
//
// The list follows the database; the whole screen is built again for the new session when the
// session changes. Every action goes through runGuarded, or runInBackground for the creation of
// an account (its password is hashed with bcrypt, a noticeable moment, with "Nouvel utilisateur"
// disabled until it ends), so a refusal shows as an error notice and changes nothing.

#include "features/users/data/user_row.h"

#include "shared/widgets/card_line.h"

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class ListTable;
class PageScaffold;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;
struct AppSession;
template <typename Row>
class WatchedTableModel;

class UsersPage final : public QWidget
{
    Q_OBJECT

public:
    explicit UsersPage(AppContext& context, QWidget* parent = nullptr);

    // The creation flow of the "Nouvel utilisateur" button: loads the organisation's roles,
    // opens the form and, when the form is confirmed, starts creating the account. Ignored
    // while a creation runs.
    void startCreation();
    // A confirmed form's account is being created.
    bool isCreating() const { return m_creating; }

    // The "Nouvel utilisateur" button; null when the session may not create accounts.
    QPushButton* createButton() const { return m_createButton; }
    // Whether the switch of the listed account `userId` shows on; none when the account is not
    // listed or the session may not change it (no switch is shown).
    std::optional<bool> switchOf(const QString& userId) const;
    // The lines shown, in their order.
    const std::vector<UserRow>& rows() const;
    // The list (a view over the accounts, painted line by line); null with a failure.
    ListTable* usersList() const { return m_listView; }
    // The line of a listed account as painted; an empty line when not listed.
    CardLine lineOf(const QString& userId) const;
    // The failure shown in place of the list, or "".
    QString failureMessage() const;

private:
    void rebuild();
    CardLine lineFor(const UserRow& row) const;
    void requestActive(const QString& userId, bool active);
    void setCreating(bool creating);

    AppContext& m_context;
    QVBoxLayout* m_layout;
    PageScaffold* m_scaffold = nullptr;
    QPushButton* m_createButton = nullptr;
    QLabel* m_failure = nullptr;
    ListTable* m_listView = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<UserRow>* m_model = nullptr;
    bool m_canUpdate = false;
    bool m_creating = false;
};

// The line under a user's name: identifier, "  •  ", the role's name or "—", then
// "  •  dernière connexion dd/MM/yyyy HH:mm" when the user has signed in.
QString userDetailsLine(const UserRow& row);
