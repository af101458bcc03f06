#include "features/users/presentation/users_page.h"

#include "core/security/session_notifier.h"
#include "features/users/data/user_service.h"
#include "shared/widgets/active_switch.h"
#include "features/users/presentation/new_user_dialog.h"

#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/card_list.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <optional>

namespace {

const QString bullet = QStringLiteral("  •  ");

// The round badge with the first letter of a name.
class InitialAvatar final : public QWidget
{
public:
    InitialAvatar(const QString& name, bool active, QWidget* parent)
        : QWidget(parent)
        , m_initial(name.trimmed().left(1).toUpper())
        , m_active(active)
    {
        setObjectName(QStringLiteral("userAvatar"));
        setFixedSize(40, 40);
    }

    const QString& initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const AppTheme theme = AppTheme::light();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_active ? theme.primaryContainer() : theme.surfaceContainer());
        painter.drawEllipse(QRectF(rect()));
        QFont font = painter.font();
        font.setPixelSize(17);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(m_active ? theme.onPrimaryContainer() : theme.secondaryText());
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
    bool m_active;
};

QString signInTime(const QDateTime& at)
{
    return QLocale(I18n::localeName()).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("userDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(cssColor(AppTheme::light().outlineVariant())));
    return line;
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
    connect(&m_context.sessionNotifier(), &SessionNotifier::sessionChanged, this, &UsersPage::rebuild);
    rebuild();
}

ActiveSwitch* UsersPage::switchOf(const QString& userId) const
{
    return m_switches.value(userId, nullptr);
}

QString UsersPage::failureMessage() const
{
    return m_failure ? m_failure->text() : QString();
}

void UsersPage::rebuild()
{
    // Everything hangs from the scaffold, the watched list included, so one delete drops it all.
    delete m_scaffold;
    m_scaffold = nullptr;
    m_createButton = nullptr;
    m_failure = nullptr;
    m_list = nullptr;
    m_listLayout = nullptr;
    m_query = nullptr;
    m_rows.clear();
    m_switches.clear();

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);

    QString failure;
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
        m_createButton->setEnabled(!m_creating);
        connect(m_createButton, &QPushButton::clicked, this, &UsersPage::startCreation);
        actions.append(m_createButton);
    }
    m_scaffold = new PageScaffold(
        QStringLiteral("Utilisateurs"),
        QStringLiteral("Les droits sont définis par profil, module et action ; ils sont vérifiés dans la couche métier."),
        actions, body, this);
    m_layout->addWidget(m_scaffold);

    if (session) {
        m_canUpdate = session->can(QStringLiteral("users.update"));
        try {
            m_query = m_context.service<UserService>().watchUsers(session->establishment.id, body);
        } catch (...) {
            failure = failureText(std::current_exception());
        }
    }
    if (!m_query) {
        m_failure = centredFailure(failure, body);
        bodyLayout->addWidget(m_failure);
        return;
    }
    connect(m_query, &WatchedQuery::resultsChanged, this, &UsersPage::showRows);

    const CardList list = makeCardList(QStringLiteral("usersList"), body);
    QScrollArea* scroll = list.scroll;
    m_list = list.card;
    m_listLayout = list.rows;
    bodyLayout->addWidget(scroll);

    showRows();
}

void UsersPage::showRows()
{
    m_rows = UserService::rowsOf(*m_query);
    m_switches.clear();
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_rows.empty()) {
        auto* empty = new EmptyState(AppIconKind::people, QStringLiteral("Aucun utilisateur dans cette boutique."), nullptr, m_list);
        empty->setMinimumHeight(160);
        m_listLayout->addWidget(empty);
        return;
    }
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (i > 0)
            m_listLayout->addWidget(divider(m_list));
        m_listLayout->addWidget(rowWidget(m_rows[i]));
    }
}

QWidget* UsersPage::rowWidget(const UserRow& row)
{
    auto* line = new QWidget(m_list);
    line->setObjectName(QStringLiteral("userLine"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(18, 12, 18, 12);
    layout->setSpacing(14);
    layout->addWidget(new InitialAvatar(row.user.fullName, row.user.isActive, line));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new QLabel(row.user.fullName, line);
    name->setObjectName(QStringLiteral("userName"));
    name->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    auto* details = new QLabel(userDetailsLine(row), line);
    details->setObjectName(QStringLiteral("userDetails"));
    details->setProperty("role", "secondary");
    details->setStyleSheet(QStringLiteral("font-size: 13px;"));
    texts->addWidget(name);
    texts->addWidget(details);
    layout->addLayout(texts, 1);

    if (m_canUpdate) {
        auto* toggle = new ActiveSwitch(row.user.isActive, line);
        toggle->setAccessibleName(row.user.fullName);
        const QString userId = row.user.id;
        connect(toggle, &ActiveSwitch::toggleRequested, this,
                [this, userId](bool wanted) { requestActive(userId, wanted); });
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
        m_switches.insert(userId, toggle);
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
    QPointer<UsersPage> alive(this);
    std::optional<AppSession> session;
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

    NewUser values;
    {
        NewUserDialog dialog(*roles, preselectedRole(*roles), window());
        if (dialog.exec() != QDialog::Accepted || !alive)
            return;
        values = dialog.values();
    }
    setCreating(true);
    UserService& service = m_context.service<UserService>();
    runInBackground(
        this, [&service, signedIn = *session, values] { service.create(signedIn, values); },
        [this] {
            setCreating(false);
            showNotice(this, ::tr(QStringLiteral("Utilisateur créé.")));
        },
        [this](const QString& failure) {
            setCreating(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
        });
}

void UsersPage::setCreating(bool creating)
{
    m_creating = creating;
    if (m_createButton)
        m_createButton->setEnabled(!creating);
}
