/*
 * Asks for the account's details and runs the join in the background while the dialog stays
 * responsive. join() copies the fields, switches to the busy state and hands the work to
 * runInBackground(); success accepts the dialog, failure shows its text and makes the form usable
 * again. m_busy ties this together: while it is set, a second join is refused and the dialog
 * cannot be dismissed. showJoinAccountDialog() wraps all of it in one blocking call that returns a
 * bool.
 */
#include "features/onboarding/presentation/join_account_dialog.h"

#include "core/i18n/translation.h"
#include "core/platform/host_platform.h"
#include "core/synchronization/server_address.h"
#include "core/synchronization/sync_service.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/run_in_background.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

JoinAccountDialog::JoinAccountDialog(SyncService& sync, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Rejoindre un compte existant")), parent), m_sync(sync)
{
    setObjectName(QStringLiteral("joinAccountDialog"));
    // Only the width is fixed; the height can still follow the wrapped texts, the server field and
    // the error line.
    setFixedWidth(520);
    const AppTheme theme = AppTheme::light();
    // Parsed only to show a short host name in the introduction. An address written without a
    // scheme parses as a path with an empty host, and the whole text is shown instead.
    const QUrl defaultAddress(defaultAccountServerAddress());

    auto* intro = new QLabel(
        ::tr(QStringLiteral("Votre entreprise utilise déjà OStrel sur un autre poste ? Ce poste va recevoir ses données (produits, "
                            "clients, utilisateurs, ventes…) depuis {a}. Le poste principal doit avoir été synchronisé au moins "
                            "une fois."),
             { { QStringLiteral("a"), defaultAddress.host().isEmpty() ? defaultAddress.toString() : defaultAddress.host() } }),
        this);
    intro->setWordWrap(true);
    body()->addWidget(intro);

    m_email = new QLineEdit(this);
    m_email->setObjectName(QStringLiteral("joinEmail"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    body()->addWidget(fieldLabel(::tr(QStringLiteral("E-mail du compte")), m_email, this));
    body()->addWidget(m_email);

    m_password = new PasswordField(PasswordFieldOptions { .label = ::tr(QStringLiteral("Mot de passe du compte")) }, this);
    m_password->setObjectName(QStringLiteral("joinPassword"));
    body()->addWidget(m_password);

    // The host name may be absent or empty; either way the field starts with "Caisse 2", which the
    // user can edit.
    const std::optional<QString> host = networkHostName();
    m_name = new QLineEdit(host && !host->isEmpty() ? *host : QStringLiteral("Caisse 2"), this);
    m_name->setObjectName(QStringLiteral("joinName"));
    body()->addWidget(fieldLabel(::tr(QStringLiteral("Nom de ce poste")), m_name, this));
    body()->addWidget(m_name);
    auto* example = new QLabel(::tr(QStringLiteral("Ex. Caisse 2, Bar, Réception")), this);
    example->setProperty("role", "secondary");
    body()->addWidget(example);

    // Filled even while hidden, because join() reads this field whether or not it was revealed.
    m_server = new QLineEdit(defaultAccountServerAddress(), this);
    m_server->setObjectName(QStringLiteral("joinServer"));
    m_serverLabel = fieldLabel(::tr(QStringLiteral("Adresse du serveur")), m_server, this);
    body()->addWidget(m_serverLabel);
    body()->addWidget(m_server);
    m_serverLabel->hide();
    m_server->hide();
    m_otherServer = new QPushButton(::tr(QStringLiteral("Autre serveur")), this);
    m_otherServer->setObjectName(QStringLiteral("joinOtherServer"));
    m_otherServer->setFlat(true);
    // One way only: once revealed, the server field stays and the button is gone.
    connect(m_otherServer, &QPushButton::clicked, this, [this] {
        m_serverLabel->show();
        m_server->show();
        m_otherServer->hide();
    });
    body()->addWidget(m_otherServer, 0, Qt::AlignRight);

    auto* then = new QLabel(
        ::tr(QStringLiteral("Ensuite, connectez-vous avec un utilisateur OStrel existant (par ex. l'administrateur du poste principal).")),
        this);
    then->setWordWrap(true);
    body()->addWidget(then);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("joinError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(theme.error())));
    m_error->hide();
    body()->addWidget(m_error);

    m_progress = new QProgressBar(this);
    // An empty range makes the bar a moving busy indicator, as the join reports no percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    body()->addWidget(m_progress);
    m_busyLabel = new QLabel(::tr(QStringLiteral("Réception des données de l'entreprise…")), this);
    m_busyLabel->setObjectName(QStringLiteral("joinBusy"));
    m_busyLabel->hide();
    body()->addWidget(m_busyLabel);

    m_cancel = addButton(::tr(QStringLiteral("Annuler")), "", QStringLiteral("joinCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_join = addButton(::tr(QStringLiteral("Rejoindre")), "filled", QStringLiteral("joinButton"));
    m_join->setIcon(appIcon(AppIconKind::download, theme.onPrimary()));
    connect(m_join, &QPushButton::clicked, this, &JoinAccountDialog::join);
    setMainButton(m_join);
    // Enter runs the join, which closes the dialog itself once it succeeded.
    setSubmit([this] {
        join();
        return false;
    });
}

QString JoinAccountDialog::errorText() const
{
    // isHidden() tells whether the label itself was hidden, so an error set before the dialog is
    // on screen still counts; isVisible() would miss it.
    return m_error->isHidden() ? QString() : m_error->text();
}

// Escape, the window's close button and "Annuler" all end up here. Ignoring them while busy keeps
// the dialog alive until the worker's result arrives.
void JoinAccountDialog::reject()
{
    if (!m_busy)
        StandardDialog::reject();
}

void JoinAccountDialog::showError(const QString& text)
{
    m_error->setText(text);
    // An empty text also hides the line, so it takes no room.
    m_error->setVisible(!text.isEmpty());
}

// Called in pairs around a join. The input fields stay editable meanwhile, which does not affect
// the running join since it works on copies.
void JoinAccountDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_join->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_progress->setVisible(busy);
    m_busyLabel->setVisible(busy);
}

void JoinAccountDialog::join()
{
    // The disabled button does not cover the Enter handler or a direct call, so the flag is tested
    // here too.
    if (m_busy)
        return;
    setBusy(true);
    showError(QString());
    // The worker gets the service by reference and the texts by value. Widgets may only be used
    // from the GUI thread, so they are read here and the work function does not capture the
    // dialog.
    SyncService& sync = m_sync;
    const QString name = m_name->text();
    const QString email = m_email->text();
    const QString password = m_password->text();
    const QString address = m_server->text();
    // The first function is the work, the second follows success and the third receives the
    // failure's text.
    runInBackground(
        this, [&sync, name, email, password, address] { sync.joinAccount(name, email, password, address); },
        [this] {
            setBusy(false);
            accept();
        },
        [this](const QString& failure) {
            // The fields are left as they were, so the user can correct one and try again.
            showError(failure);
            setBusy(false);
        });
}

bool showJoinAccountDialog(SyncService& sync, QWidget* parent)
{
    // Lives on the stack for the length of exec(), so its fields, the password included, go away
    // with it on return. The service must outlive the call.
    JoinAccountDialog dialog(sync, parent);
    return dialog.exec() == QDialog::Accepted;
}
