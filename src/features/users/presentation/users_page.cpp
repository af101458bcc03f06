/*
 * Builds a page around one watched account query: rebuild() reads the session, starts the query,
 * wraps it in a table model and hands that to a list that paints each row through lineFor(). The
 * widgets and the query live under one scaffold that is thrown away and rebuilt at each session
 * change, so the member pointers are valid only until the next rebuild. m_canUpdate, set during
 * the rebuild, decides both whether a switch is painted and whether a click on it does anything.
 * Writes go to UserService, and the list is not touched by hand afterwards. Account creation runs
 * in a nested dialog loop, during which the page may be rebuilt or deleted.
 */
#include "features/users/presentation/users_page.h"

#include "core/security/session_notifier.h"
#include "features/users/data/user_service.h"
#include "shared/widgets/active_switch.h"
#include "features/users/presentation/new_user_dialog.h"

#include "core/database/app_database.h"
#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "shared/inputs/column_limits.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/watched_table_model.h"

#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString bullet = QStringLiteral("  •  ");

QString signInTime(const QDateTime& at)
{
    // The stored moment is turned into local time first, so the hour shown is that of the machine
    // and not of the stored offset.
    return QLocale(I18n::localeName()).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QLabel* centredFailure(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("usersFailure"));
    label->setProperty("role", "secondary");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

QString userDetailsLine(const UserRow& row)
{
    // For a user "awa" without a role this gives "awa  •  —"; the sign-in part is then added only
    // if lastLoginAt holds a value.
    QString line = row.user.username + bullet + (row.role ? row.role->name : QStringLiteral("—"));
    if (row.user.lastLoginAt)
        line += ::tr(QStringLiteral("  •  dernière connexion {a}"), { { QStringLiteral("a"), signInTime(*row.user.lastLoginAt) } });
    return line;
}

UsersPage::UsersPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("usersPage"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    // m_layout belongs to the page and outlives each rebuild; only the scaffold inside it is
    // replaced.
    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &UsersPage::rebuild);
    rebuild();
}

std::optional<bool> UsersPage::switchOf(const QString& userId) const
{
    const UserRow* row = lineWhere(m_model, [&](const UserRow& listed) { return listed.user.id == userId; });
    // Both cases give nullopt, which a caller must keep apart from false: false means a switch is
    // shown and is off.
    if (!m_canUpdate || !row)
        return std::nullopt;
    return row->user.isActive;
}

const std::vector<UserRow>& UsersPage::rows() const
{
    return linesOf(m_model);
}

CardLine UsersPage::lineOf(const QString& userId) const
{
    const UserRow* row = lineWhere(m_model, [&](const UserRow& listed) { return listed.user.id == userId; });
    return row ? lineFor(*row) : CardLine {};
}

QString UsersPage::failureMessage() const
{
    return m_failure ? m_failure->text() : QString();
}

void UsersPage::rebuild()
{
    // Everything hangs from the scaffold, the watched list included, so one delete drops it all.
    delete m_scaffold;
    // These pointed into the tree just deleted. They are cleared before anything else because
    // several are filled only on some paths: m_createButton needs a right, and m_listView and
    // m_model need a running query.
    m_scaffold = nullptr;
    m_createButton = nullptr;
    m_failure = nullptr;
    m_listView = nullptr;
    m_query = nullptr;
    m_model = nullptr;

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    QString failure;
    // Stays empty when requireSession() throws; the page is then still built, with the failure
    // text in its body and no action button.
    std::optional<AppSession> session;
    try {
        session = m_context.requireSession();
    } catch (...) {
        failure = failureText(std::current_exception());
    }

    QList<QWidget*> actions;
    if (session && session->can(QStringLiteral("users.create"))) {
        m_createButton = new QPushButton(::tr(QStringLiteral("Nouvel utilisateur")));
        m_createButton->setObjectName(QStringLiteral("newUserButton"));
        m_createButton->setProperty("variant", "filled");
        m_createButton->setIcon(appIcon(AppIconKind::personAdd, AppTheme::light().onPrimary()));
        m_createButton->setIconSize(QSize(18, 18));
        // A rebuild can happen while the creation form is open, so the new button takes its state
        // from m_creating instead of starting enabled.
        m_createButton->setEnabled(!m_creating);
        connect(m_createButton, &QPushButton::clicked, this, &UsersPage::startCreation);
        actions.append(m_createButton);
    }
    m_scaffold = new PageScaffold(
        QStringLiteral("Utilisateurs"),
        QStringLiteral("Les droits sont définis par profil, module et action : chacun ne peut faire que ce que son profil autorise, quel que soit l'écran."),
        actions, body, this);
    m_layout->addWidget(m_scaffold);

    if (session) {
        m_canUpdate = session->can(QStringLiteral("users.update"));
        try {
            // The query gets `body` as its parent, and the model below gets the query, which ties
            // both to the scaffold's lifetime.
            m_query = m_context.service<UserService>().watchUsers(*session, body);
        } catch (...) {
            failure = failureText(std::current_exception());
        }
    }
    // Reached with a null query in two cases, no session or a refusal by watchUsers(); in both,
    // `failure` already holds the text to show.
    if (!m_query) {
        m_failure = centredFailure(failure, body);
        bodyLayout->addWidget(m_failure);
        return;
    }
    m_model = new WatchedTableModel<UserRow>(
        *m_query, { { ::tr(QStringLiteral("Utilisateur")), [](const UserRow& row) { return row.user.fullName; } } },
        &UserService::rowsOf, m_query);
    m_listView = new ListTable(AppIconKind::people, QStringLiteral("Aucun utilisateur dans cette boutique."), body);
    m_listView->setObjectName(QStringLiteral("usersList"));
    // The line is computed from the model when the list asks for it, so it reflects the rows as
    // they are at that moment.
    m_listView->showCardLines([this](int row) { return lineFor(m_model->lineAt(row)); },
                              { .right = 18, .vertical = 12, .spacing = 14, .titleChips = false, .detailsPixelSize = 13 });
    m_listView->setModel(m_model);
    // The click asks for the opposite of the listed value: an active account sends false. The row
    // is checked against the current count because the list follows the database and may have
    // become shorter.
    connect(m_listView, &ListTable::controlClicked, this, [this](int row) {
        if (m_canUpdate && m_model && row < m_model->rowCount())
            requestActive(m_model->lineAt(row).user.id, !m_model->lineAt(row).user.isActive);
    });
    bodyLayout->addWidget(m_listView);
    bodyLayout->addStretch(1);
}

CardLine UsersPage::lineFor(const UserRow& row) const
{
    CardLine line;
    line.avatar = CardLine::Avatar::initial;
    // "  awa diop" gives "A"; a blank name gives an empty initial.
    line.avatarInitial = row.user.fullName.trimmed().left(1).toUpper();
    line.avatarActive = row.user.isActive;
    line.title = row.user.fullName;
    line.details = userDetailsLine(row);
    // Without the right, the line keeps the default control size and has no painter, which is how
    // the switch stays hidden.
    if (m_canUpdate) {
        // Copied into the lambda by value, since the painter may run after the `row` reference has
        // gone.
        const bool on = row.user.isActive;
        line.controlSize = QSize(44, 26);
        line.paintControl = [on](QPainter& painter, const QRect& box) {
            ActiveSwitch::paintSwitch(painter, box, { .on = on });
        };
    }
    return line;
}

void UsersPage::requestActive(const QString& userId, bool active)
{
    // No success notice: the switch moves when the list reads the stored value back.
    runGuarded(this, [&] { m_context.service<UserService>().setActive(m_context.requireSession(), userId, active); });
}

void UsersPage::startCreation()
{
    if (m_creating)
        return;
    // Guards against the page being deleted while an event loop runs below; it is tested before
    // members are used again.
    QPointer<UsersPage> alive(this);
    std::optional<AppSession> session;
    // The session is kept through the capture as well, so once `roles` holds a value `session`
    // does too, and the later `*session` is valid. The roles asked for are those of the session's
    // organisation.
    const std::optional<std::vector<Role>> roles = runGuarded(this, [&] {
        session = m_context.requireSession();
        return m_context.service<UserService>().roles(session->organization.id);
    });
    if (!roles || !alive)
        return;
    // A set-up always writes the seven system roles; without any, no account could get rights.
    if (roles->empty()) {
        showNotice(this, ::tr(QStringLiteral("Aucun profil n'est défini pour cette organisation.")),
                   { .kind = NoticeKind::error });
        return;
    }

    // The account is created (its password hashed) on a worker while the form stays open: a
    // refusal shows over the form with what was typed; success closes it.
    NewUserDialog dialog(*roles, preselectedRole(*roles), window());
    limitToColumn(dialog.fullNameField(), m_context.database().users(), "full_name");
    limitToColumn(dialog.usernameField(), m_context.database().users(), "username");
    UserService& service = m_context.service<UserService>();
    QPushButton* create = dialog.mainButton();
    dialog.setSubmit([&dialog, &service, create, signedIn = *session] {
        // Disabled while the worker runs: a second Enter starts nothing.
        create->setEnabled(false);
        QPointer<NewUserDialog> form(&dialog);
        // dialog.values() is evaluated here, while the task is being made, so the worker holds its
        // own copies of the answers and the session and reads no widget.
        runInBackground(
            &dialog, [&service, signedIn, values = dialog.values()] { service.create(signedIn, values); },
            [form] {
                if (form)
                    form->accept();
            },
            [form, create](const QString& failure) {
                // `create` is a plain pointer to a button of the form, so it may be used only once
                // the form is known to exist.
                if (!form)
                    return;
                create->setEnabled(true);
                showNotice(form, failure, { .kind = NoticeKind::error });
            });
        // Keeps the form open after the click; it is accepted later, by the success callback.
        return false;
    });
    setCreating(true);
    // exec() returns Accepted once the worker has succeeded, and something else when the user
    // closes the form, in which case no success notice is shown.
    const bool created = dialog.exec() == QDialog::Accepted;
    if (!alive)
        return;
    setCreating(false);
    if (created)
        showNotice(this, ::tr(QStringLiteral("Utilisateur créé.")));
}

void UsersPage::setCreating(bool creating)
{
    // The flag is stored apart from the button because the button may be absent, or replaced by a
    // rebuild that reads the flag again.
    m_creating = creating;
    if (m_createButton)
        m_createButton->setEnabled(!creating);
}
