/*
 * Builds the form that links this computer to an account, or only a notice when the user may not
 * do so. The button and the submit of the password field both lead to connectComputer, which hands
 * the typed values to the controller, reports the outcome and starts the first synchronisation. A
 * busy flag keeps a second attempt from starting while one runs. The form may disappear during the
 * connection, so what follows relies on guarded pointers and on copies taken beforehand.
 */
#include "features/sync/presentation/sync_connect_form.h"

#include "features/sync/application/sync_controller.h"
#include "features/sync/presentation/sync_texts.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/platform/desktop_launcher.h"
#include "core/synchronization/server_address.h"
#include "core/synchronization/sync_config.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_guarded.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// With canUpdate false, construction stops after the notice and no input or button is created.
// Methods that use them must allow for that, as connectComputer does by testing m_connect.
SyncConnectForm::SyncConnectForm(SyncController& controller, const SyncConfig& config, bool canUpdate, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("syncConnectForm"));
    const AppTheme theme = AppTheme::light();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon(AppIconKind::cloudOff, AppTheme::brandOrange()).pixmap(24, 24));
    heading->addWidget(icon);
    auto* title = new QLabel(::tr(QStringLiteral("Poste non connecté")), this);
    title->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 16px;"));
    heading->addWidget(title, 1);
    layout->addLayout(heading);

    auto* explanation = new QLabel(
        ::tr(QStringLiteral("OStrel fonctionne hors ligne. Connectez ce poste au compte de l'entreprise sur {a} pour partager "
                            "produits, ventes, stocks et clients entre plusieurs postes, et garder une copie en ligne. Les "
                            "opérations en attente seront envoyées à la connexion."),
             { { QStringLiteral("a"), serverHostOf(defaultAccountServerAddress()) } }),
        this);
    explanation->setObjectName(QStringLiteral("syncExplanation"));
    explanation->setWordWrap(true);
    layout->addWidget(explanation);

    if (!canUpdate) {
        m_lock = new QLabel(QStringLiteral("Seul un administrateur peut connecter ce poste au compte."), this);
        m_lock->setObjectName(QStringLiteral("syncLockNotice"));
        m_lock->setWordWrap(true);
        auto* box = new QWidget(this);
        box->setObjectName(QStringLiteral("syncLockBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        // The selector names the box, so the background and rounded corners apply to it alone and
        // not to the icon and text inside.
        box->setStyleSheet(QStringLiteral("#syncLockBox { background: %1; border-radius: 8px; }")
                               .arg(cssColor(AppTheme::frame().chip)));
        auto* row = new QHBoxLayout(box);
        auto* lockIcon = new QLabel(box);
        lockIcon->setPixmap(appIcon(AppIconKind::lock, theme.secondaryText()).pixmap(18, 18));
        row->addWidget(lockIcon, 0, Qt::AlignTop);
        m_lock->setParent(box);
        row->addWidget(m_lock, 1);
        layout->addWidget(box);
        layout->addStretch(1);
        return;
    }

    m_email = new QLineEdit(config.email.value_or(QString()), this);
    m_email->setObjectName(QStringLiteral("syncEmail"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    layout->addWidget(fieldLabel(::tr(QStringLiteral("E-mail du compte OStrel")), m_email, this));
    layout->addWidget(m_email);

    // Submitting from the password field takes the same path as the button, so the checks belong
    // in connectComputer and not in the button's handler.
    m_password = new PasswordField(PasswordFieldOptions {
        .label = ::tr(QStringLiteral("Mot de passe du compte")),
        .onSubmit = [this](const QString&) { connectComputer(); },
    }, this);
    m_password->setObjectName(QStringLiteral("syncPassword"));
    layout->addWidget(m_password);

    m_server = new QLineEdit(config.serverUrl, this);
    m_server->setObjectName(QStringLiteral("syncServer"));
    m_serverLabel = fieldLabel(::tr(QStringLiteral("Adresse du serveur")), m_server, this);
    layout->addWidget(m_serverLabel);
    layout->addWidget(m_server);
    // Hidden, yet still read by connectComputer: the address from the configuration is used even
    // if the person never opens this field.
    m_serverLabel->hide();
    m_server->hide();

    auto* connectRow = new QHBoxLayout;
    m_connect = new QPushButton(::tr(QStringLiteral("Connecter ce poste")), this);
    m_connect->setObjectName(QStringLiteral("syncConnect"));
    m_connect->setProperty("variant", "filled");
    m_connect->setIcon(appIcon(AppIconKind::cloudSync, theme.onPrimary()));
    connect(m_connect, &QPushButton::clicked, this, &SyncConnectForm::connectComputer);
    m_progress = new ProgressCircle(16, this);
    m_progress->hide();
    connectRow->addWidget(m_progress);
    connectRow->addWidget(m_connect, 1);
    layout->addLayout(connectRow);

    auto* links = new QHBoxLayout;
    m_signUp = new QPushButton(::tr(QStringLiteral("Créer un compte")), this);
    m_signUp->setObjectName(QStringLiteral("syncSignUp"));
    m_signUp->setFlat(true);
    connect(m_signUp, &QPushButton::clicked, this, [] { DesktopLauncher::open(QUrl(QString::fromLatin1(signUpAddress))); });
    links->addWidget(m_signUp);
    links->addStretch(1);
    m_otherServer = new QPushButton(::tr(QStringLiteral("Autre serveur")), this);
    m_otherServer->setObjectName(QStringLiteral("syncOtherServer"));
    m_otherServer->setFlat(true);
    // Works one way: the address field appears and the link that revealed it goes, with nothing in
    // this form to hide the field again.
    connect(m_otherServer, &QPushButton::clicked, this, [this] {
        m_serverLabel->show();
        m_server->show();
        m_otherServer->hide();
    });
    links->addWidget(m_otherServer);
    layout->addLayout(links);
    layout->addStretch(1);
}

bool SyncConnectForm::hasScheme(const QString& address)
{
    const QString text = address.trimmed();
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Flag, button and progress circle change together here, so that they cannot disagree. It uses the
// button and the circle without testing them, so it may only be called on a form built with its
// inputs.
void SyncConnectForm::setBusy(bool busy)
{
    m_busy = busy;
    m_connect->setEnabled(!busy);
    m_progress->setVisible(busy);
}

void SyncConnectForm::connectComputer()
{
    // Disabling the button does not stop a submit from the password field, so the flag is tested
    // as well.
    if (m_busy || !m_connect)
        return;
    setBusy(true);
    // The page swaps this form for the connected card once the state says so (the form is
    // deleted later): the notices go to the holder, which stays.
    const QPointer<SyncConnectForm> self(this);
    // Without a parent the form itself carries the notices. The pointer is guarded too, and is
    // tested before each notice.
    const QPointer<QWidget> host = parentWidget() ? parentWidget() : this;
    // The typed values and the controller reference are taken before connecting, so that nothing
    // has to be read through the form afterwards, when it may be gone.
    const QString email = m_email->text();
    const QString password = m_password->text();
    const QString address = m_server->text();
    SyncController& controller = m_controller;
    // True only when the connection went through; a refusal thrown inside is handled by runGuarded
    // and leaves the steps for a linked computer undone.
    const bool linked = runGuarded(this, [&] {
        try {
            controller.connect(email, password, address);
        } catch (const BusinessException& refusal) {
            // An address typed without its scheme is tried over https://: a server of this
            // computer or of the shop's network that speaks plain HTTP then fails as a
            // certificate would, which is not what went wrong.
            if (!hasScheme(address) && refusal.message() == ::tr(QStringLiteral("Connexion sécurisée impossible avec le serveur (certificat).")))
                throw BusinessException(::tr(QStringLiteral("Adresse sans http:// ni https:// : OStrel l'a essayée en https://, que ce "
                                                            "serveur ne parle pas. Saisissez l'adresse entière, par exemple "
                                                            "http://127.0.0.1:8080 pour un serveur de cet ordinateur.")));
            // Passes the same exception on, so that other refusals reach runGuarded with their own
            // message.
            throw;
        }
    });
    if (linked) {
        // Cleared only after success: a failed attempt leaves the password in place for another
        // try.
        if (self)
            m_password->setText(QString());
        if (host)
            showNotice(host, ::tr(QStringLiteral("Poste connecté. Première synchronisation en cours…")),
                       { .kind = NoticeKind::info });
        // The first run: a failure reaches the connected card's message box and an error notice.
        controller.syncNow(false, [host](const std::optional<SyncResult>&, const QString& failure) {
            // Runs when the synchronisation reports back, perhaps long after this method and the
            // form are gone, which is why it captures the host alone and tests it again. An empty
            // failure text means success and shows nothing.
            if (!failure.isEmpty() && host)
                showNotice(host, ::tr(failure), { .kind = NoticeKind::error });
        });
    }
    // Reached after success and failure alike, so a form that is still there can be used again.
    if (self)
        setBusy(false);
}
