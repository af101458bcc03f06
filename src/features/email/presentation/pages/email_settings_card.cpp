#include "features/email/presentation/pages/email_settings_card.h"

#include "features/email/data/email_service.h"

#include "core/theme/app_theme.h"
#include "core/email/outgoing_email.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int fieldWidth = 240;

// A field under its label; label and hint shown as they stand in both languages.
QWidget* labelled(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setFixedWidth(fieldWidth);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* caption = new QLabel(label, box);
    caption->setProperty("role", "secondary");
    layout->addWidget(caption);
    field->setParent(box);
    layout->addWidget(field);
    return box;
}

QLineEdit* lineField(const QString& name, const QString& hint)
{
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    return field;
}

bool isDefaultPort(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    for (SmtpSecurity security : smtpSecurities) {
        if (smtpSecurityDefaultPort(security) == port)
            return true;
    }
    return false;
}

} // namespace

EmailSettingsCard::EmailSettingsCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_loading(new QLabel(::tr(QStringLiteral("Chargement…")), this))
    , m_form(new QWidget(this))
{
    setObjectName(QStringLiteral("emailSettingsCard"));
    setProperty("role", "card");
    const AppSession& session = context.requireSession();
    m_canUpdate = session.can(QStringLiteral("settings.update"));

    auto* title = new QLabel(::tr(QStringLiteral("Messagerie (envoi des rapports et factures)")), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setProperty("role", "heading");
    auto* help = new QLabel(::tr(QStringLiteral("Serveur SMTP de votre fournisseur de messagerie. Gmail : smtp.gmail.com, "
                                                "port 587, avec un « mot de passe d'application ». Outlook : "
                                                "smtp-mail.outlook.com, port 587.")),
                            this);
    help->setProperty("role", "secondary");
    help->setWordWrap(true);
    m_loading->setObjectName(QStringLiteral("emailLoading"));
    m_loading->setProperty("role", "secondary");

    m_host = lineField(QStringLiteral("smtpHost"), QStringLiteral("smtp.exemple.com"));
    m_security = new QComboBox;
    m_security->setObjectName(QStringLiteral("smtpSecurity"));
    for (SmtpSecurity security : smtpSecurities)
        m_security->addItem(smtpSecurityLabel(security));
    m_port = lineField(QStringLiteral("smtpPort"), QString());
    m_port->setInputMethodHints(Qt::ImhDigitsOnly);
    m_username = lineField(QStringLiteral("smtpUsername"), QStringLiteral("souvent l'adresse e-mail"));
    m_password = new PasswordField(PasswordFieldOptions {});
    m_password->setObjectName(QStringLiteral("smtpPassword"));
    m_fromAddress = lineField(QStringLiteral("fromAddress"), QStringLiteral("factures@exemple.com"));
    m_fromName = lineField(QStringLiteral("fromName"), session.organization.name);
    m_recipients = lineField(QStringLiteral("reportRecipients"),
                             QStringLiteral("direction@exemple.com, compta@exemple.com"));

    auto* fields = new FlowLayout(m_form, 12);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->addWidget(labelled(QStringLiteral("Serveur SMTP"), m_host, m_form));
    fields->addWidget(labelled(::tr(QStringLiteral("Sécurité")), m_security, m_form));
    fields->addWidget(labelled(QStringLiteral("Port"), m_port, m_form));
    fields->addWidget(labelled(QStringLiteral("Identifiant"), m_username, m_form));
    fields->addWidget(labelled(QStringLiteral("Mot de passe"), m_password, m_form));
    fields->addWidget(labelled(QStringLiteral("Adresse d'expédition"), m_fromAddress, m_form));
    fields->addWidget(labelled(QStringLiteral("Nom affiché"), m_fromName, m_form));
    fields->addWidget(labelled(QStringLiteral("Destinataires des rapports"), m_recipients, m_form));
    m_form->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::cardPadding());
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(help);
    layout->addWidget(m_loading);
    layout->addWidget(m_form);
    if (m_canUpdate) {
        m_testButton = new QPushButton(::tr(QStringLiteral("Enregistrer et tester")), this);
        m_testButton->setObjectName(QStringLiteral("saveAndTestEmailButton"));
        m_saveButton = new QPushButton(::tr(QStringLiteral("Enregistrer")), this);
        m_saveButton->setObjectName(QStringLiteral("saveEmailButton"));
        m_saveButton->setProperty("variant", "filled");
        connect(m_testButton, &QPushButton::clicked, this, [this] { save(true); });
        connect(m_saveButton, &QPushButton::clicked, this, [this] { save(false); });
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(m_testButton);
        buttons->addWidget(m_saveButton);
        layout->addLayout(buttons);
    }
    connect(m_security, &QComboBox::currentIndexChanged, this, &EmailSettingsCard::securityChosen);
    setBusy(true);

    EmailService& service = context.service<EmailService>();
    runInBackground(
        this, [&service] { return service.load(); }, [this](const EmailSettings& settings) { showSettings(settings); },
        [this](const QString& failure) {
            m_loading->setText(failure);
        });
}

void EmailSettingsCard::showSettings(const EmailSettings& settings)
{
    m_host->setText(settings.host);
    m_port->setText(QString::number(settings.port));
    {
        // Showing the stored mode is not a choice: the stored port stays.
        const QSignalBlocker quiet(m_security);
        m_security->setCurrentIndex(static_cast<int>(
            std::find(smtpSecurities.begin(), smtpSecurities.end(), settings.security) - smtpSecurities.begin()));
    }
    m_username->setText(settings.username);
    m_password->setText(settings.password);
    m_fromAddress->setText(settings.fromAddress);
    m_fromName->setText(settings.fromName);
    m_recipients->setText(settings.reportRecipients);
    m_loading->hide();
    m_form->show();
    m_loaded = true;
    setBusy(false);
    emit settingsArrived();
}

void EmailSettingsCard::securityChosen(int index)
{
    // Only a port left at one of the modes' defaults follows the mode; a typed one stays.
    if (index >= 0 && isDefaultPort(m_port->text()))
        m_port->setText(QString::number(smtpSecurityDefaultPort(smtpSecurities.at(static_cast<std::size_t>(index)))));
}

EmailSettings EmailSettingsCard::formValue() const
{
    EmailSettings settings;
    settings.host = m_host->text().trimmed();
    settings.security = smtpSecurities.at(static_cast<std::size_t>(std::max(0, m_security->currentIndex())));
    bool ok = false;
    const int port = m_port->text().trimmed().toInt(&ok);
    settings.port = ok ? port : smtpSecurityDefaultPort(settings.security);
    settings.username = m_username->text().trimmed();
    settings.password = m_password->text();
    settings.fromAddress = m_fromAddress->text().trimmed();
    settings.fromName = m_fromName->text().trimmed();
    settings.reportRecipients = m_recipients->text().trimmed();
    return settings;
}

void EmailSettingsCard::save(bool test)
{
    if (m_busy || !m_canUpdate)
        return;
    const EmailSettings settings = formValue();
    EmailService& service = m_context.service<EmailService>();
    const AppSession session = m_context.requireSession();
    setBusy(true);
    const bool saved = runGuarded(this, [&] { service.save(session, settings); },
                                  test ? QString() : ::tr(QStringLiteral("Messagerie enregistrée.")));
    if (!saved || !test) {
        setBusy(false);
        emit saveFinished(saved);
        return;
    }
    // The settings stay saved whatever the test gives.
    runInBackground(
        this,
        [&service, session, settings] {
            OutgoingEmail email;
            email.to = QStringList {settings.fromAddress};
            email.subject = QStringLiteral("OStrel — e-mail de test");
            email.body = QStringLiteral("Ce message confirme que OStrel peut envoyer des e-mails depuis ")
                         + session.organization.name + QStringLiteral(".");
            service.send(session, email, QStringLiteral("organization"), session.organization.id,
                         QStringLiteral("settings.update"));
        },
        [this, address = settings.fromAddress] {
            setBusy(false);
            showNotice(this, ::tr(QStringLiteral("Réglages enregistrés, e-mail de test envoyé à {a}."),
                                  {{QStringLiteral("a"), address}}));
            emit saveFinished(true);
        },
        [this](const QString& failure) {
            setBusy(false);
            showNotice(this, failure, {.kind = NoticeKind::error});
            emit saveFinished(false);
        });
}

void EmailSettingsCard::setBusy(bool busy)
{
    m_busy = busy;
    const bool editable = m_canUpdate && !busy && m_loaded;
    for (QWidget* field : std::initializer_list<QWidget*> {m_host, m_security, m_port, m_username, m_password,
                                                           m_fromAddress, m_fromName, m_recipients})
        field->setEnabled(editable);
    if (m_saveButton) {
        m_saveButton->setEnabled(!busy && m_loaded);
        m_testButton->setEnabled(!busy && m_loaded);
    }
}
