#include "features/email/presentation/send_email_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "features/email/data/email_service.h"
#include "features/email/domain/email_settings.h"
#include "features/email/domain/recipients.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"
#include "shared/widgets/segmented_control.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

constexpr int formWidth = 520;
constexpr int loadingBoxHeight = 80;
constexpr int fieldGap = 12;
constexpr int sendIconSize = 18;
constexpr int sendingIconSize = 16;
constexpr int minimumMessageLines = 3;
constexpr int maximumMessageLines = 6;

// A caption above its field.
QWidget* labelled(const QString& caption, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* label = new QLabel(caption, box);
    label->setProperty("role", "fieldLabel");
    label->setBuddy(field);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(label);
    layout->addWidget(field);
    return box;
}

QStringList labelsOf(const std::vector<ExportFormat>& formats)
{
    QStringList labels;
    for (ExportFormat format : formats)
        labels << exportFormatLabel(format);
    return labels;
}

} // namespace

SendEmailDialog::SendEmailDialog(EmailService& service, SessionSource session, SendEmailRequest request,
                                 QWidget* parent)
    : StandardDialog(request.title, parent)
    , m_service(service)
    , m_session(std::move(session))
    , m_request(std::move(request))
    , m_format(ExportFormat::pdf)
    , m_loading(new ProgressCircle(36, this))
    , m_sendingTurn(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("sendEmailDialog"));
    Q_ASSERT(!m_request.formats.empty());
    if (m_request.formats.empty())
        m_request.formats = { ExportFormat::pdf };
    m_format = m_request.formats.front();

    // The dialog always takes the size of what it shows: the loading box, then the form.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    const AppTheme theme = AppTheme::light();
    setHeadingIcon(appIcon(AppIconKind::mail, theme.primary()), 28);

    auto* loadingBox = new QWidget(this);
    loadingBox->setObjectName(QStringLiteral("loadingBox"));
    loadingBox->setFixedSize(formWidth, loadingBoxHeight);
    auto* loadingLayout = new QHBoxLayout(loadingBox);
    loadingLayout->setContentsMargins(0, 0, 0, 0);
    loadingLayout->addWidget(m_loading, 0, Qt::AlignCenter);
    m_form = buildForm();
    m_form->hide();
    body()->addWidget(loadingBox);
    body()->addWidget(m_form);

    m_cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_send = addButton(::tr(QStringLiteral("Envoyer")), "filled", QStringLiteral("sendButton"));
    // Enter in a field must not send: the message field takes it as a line break.
    m_cancel->setAutoDefault(false);
    m_send->setAutoDefault(false);
    m_send->setIcon(appIcon(AppIconKind::send, theme.onPrimary()));
    m_send->setIconSize(QSize(sendIconSize, sendIconSize));

    m_sendingTurn->setStartValue(0.0);
    m_sendingTurn->setEndValue(1.0);
    m_sendingTurn->setDuration(1100);
    m_sendingTurn->setLoopCount(-1);

    connect(m_cancel, &QPushButton::clicked, this, &SendEmailDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &SendEmailDialog::send);
    connect(m_sendingTurn, &QVariantAnimation::valueChanged, this, &SendEmailDialog::showSendingFrame);

    refresh();
    runInBackground(
        this, [&service = m_service] { return service.load(); },
        [this](const EmailSettings& settings) { onSettingsLoaded(settings, QString()); },
        [this](const QString& failure) { onSettingsLoaded(std::nullopt, failure); });
}

QWidget* SendEmailDialog::buildForm()
{
    auto* form = new QWidget(this);
    form->setObjectName(QStringLiteral("emailForm"));
    form->setFixedWidth(formWidth);

    m_notConfigured = new QLabel(::tr(QStringLiteral("La messagerie n'est pas configurée : un administrateur doit renseigner "
                                                   "le serveur d'envoi dans Paramètres → Messagerie.")),
                                 form);
    m_notConfigured->setObjectName(QStringLiteral("notConfiguredNotice"));
    // In the error colour on a faint tint of it, so that it reads as the reason "Envoyer" is off.
    const AppTheme theme = AppTheme::light();
    m_notConfigured->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 8px 10px; }")
            .arg(cssColor(theme.error()), cssColor(blend(theme.surface(), theme.error(), 0.07))));
    m_notConfigured->setWordWrap(true);
    m_notConfigured->setTextFormat(Qt::PlainText);

    m_recipients = new QLineEdit(m_request.initialRecipients.value_or(QString()), form);
    m_recipients->setObjectName(QStringLiteral("recipientsField"));
    m_recipients->setPlaceholderText(::tr(QStringLiteral("client@example.com, compta@example.com")));
    m_recipients->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);

    m_subject = new QLineEdit(m_request.subject, form);
    m_subject->setObjectName(QStringLiteral("subjectField"));

    m_message = new QPlainTextEdit(form);
    m_message->setObjectName(QStringLiteral("messageField"));
    m_message->setPlainText(m_request.message);
    m_message->setTabChangesFocus(true);
    m_message->setInputMethodHints(Qt::ImhMultiLine);

    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_notConfigured);
    // The gap belongs to the notice: it goes when the notice is hidden.
    m_noticeGap = new QWidget(form);
    m_noticeGap->setFixedHeight(fieldGap);
    layout->addWidget(m_noticeGap);
    layout->addWidget(labelled(::tr(QStringLiteral("Destinataires *")), m_recipients, form));
    layout->addSpacing(fieldGap);
    layout->addWidget(labelled(::tr(QStringLiteral("Objet")), m_subject, form));
    layout->addSpacing(fieldGap);
    layout->addWidget(labelled(::tr(QStringLiteral("Message")), m_message, form));

    if (m_request.formats.size() > 1) {
        m_formatChoice = new SegmentedControl(labelsOf(m_request.formats), 0, form);
        m_formatChoice->setObjectName(QStringLiteral("formatChoice"));
        auto* caption = new QLabel(::tr(QStringLiteral("Pièce jointe : ")), form);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(caption);
        row->addWidget(m_formatChoice);
        row->addStretch(1);
        layout->addSpacing(fieldGap);
        layout->addLayout(row);
        connect(m_formatChoice, &SegmentedControl::selectedChanged, this,
                [this](int index) { m_format = m_request.formats.at(size_t(index)); });
    }

    // The line count changes with the text and with the width it wraps in.
    connect(m_message->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &SendEmailDialog::fitMessageHeight);
    fitMessageHeight();
    return form;
}

// Between three and six lines high, growing with the text; beyond six it scrolls.
void SendEmailDialog::fitMessageHeight()
{
    // Measured with the stylesheet's font and padding. The plain-text layout measures the
    // document in lines, wrapping included.
    m_message->ensurePolished();
    const int lines = std::clamp(int(m_message->document()->size().height()), minimumMessageLines, maximumMessageLines);
    // The stylesheet's border and padding are the contents margins; the document keeps its own
    // margin inside the viewport. The layout rounds each line up to whole pixels: a little slack
    // keeps six full lines from showing a scroll bar.
    const QMargins margins = m_message->contentsMargins();
    const int text = lines * m_message->fontMetrics().lineSpacing()
        + int(std::ceil(2 * m_message->document()->documentMargin())) + 2;
    m_message->setFixedHeight(text + margins.top() + margins.bottom());
}

void SendEmailDialog::onSettingsLoaded(const std::optional<EmailSettings>& settings, const QString& failure)
{
    if (settings) {
        m_settingsLoaded = true;
        m_configured = settings->isConfigured();
        if (m_recipients->text().trimmed().isEmpty() && !m_request.initialRecipients)
            m_recipients->setText(settings->reportRecipients);
    } else {
        // Shown where the form says what keeps it from sending; "Envoyer" stays disabled.
        m_notConfigured->setText(failure);
    }
    m_loading->parentWidget()->hide();
    m_form->show();
    refresh();
    // The form is taller than the loading box: grow around the same centre (a dialog not yet
    // shown is placed when it is).
    const QPoint centre = geometry().center();
    adjustSize();
    if (isVisible())
        move(centre - rect().center());
    m_recipients->setFocus();
    emit settingsArrived();
}

void SendEmailDialog::send()
{
    if (!m_settingsLoaded || !m_configured || m_sending)
        return;
    setSending(true);
    const std::optional<AppSession> session = runGuarded(this, [this] { return m_session(); });
    if (!session) {
        setSending(false);
        return;
    }

    // Everything the worker needs is copied now: the dialog may change while it runs. The dialog
    // closes on success, so that notice goes to the screen that opened it; a refusal or a failure
    // shows on the dialog, which stays open.
    runInBackground(
        this,
        [&service = m_service, signedIn = *session, recipients = m_recipients->text(),
         subject = m_subject->text().trimmed(), body = m_message->toPlainText(), format = m_format,
         build = m_request.build, entityType = m_request.entityType, entityId = m_request.entityId,
         permission = m_request.permission] {
            OutgoingEmail email { .to = parseRecipients(recipients), .subject = subject, .body = body };
            if (build)
                email.attachments = build(format);
            service.send(signedIn, email, entityType, entityId, permission);
        },
        [this] {
            setSending(false);
            showNotice(parentWidget() ? parentWidget() : this, ::tr(QStringLiteral("E-mail envoyé.")));
            accept();
            emit sendingFinished(true);
        },
        [this](const QString& failure) {
            setSending(false);
            showNotice(this, failure, { .kind = NoticeKind::error });
            emit sendingFinished(false);
        });
}

void SendEmailDialog::reject()
{
    if (m_sending)
        return;
    StandardDialog::reject();
}

void SendEmailDialog::setSending(bool sending)
{
    m_sending = sending;
    if (sending) {
        m_send->setIconSize(QSize(sendingIconSize, sendingIconSize));
        m_sendingTurn->start();
        showSendingFrame(0.0);
    } else {
        m_sendingTurn->stop();
        m_send->setIconSize(QSize(sendIconSize, sendIconSize));
        m_send->setIcon(appIcon(AppIconKind::send, AppTheme::light().onPrimary()));
    }
    refresh();
}

void SendEmailDialog::showSendingFrame(const QVariant& phase)
{
    // The button is disabled while sending: the circle takes the colour of its disabled text.
    const QPixmap frame =
        progressArcPixmap(sendingIconSize, phase.toReal(), AppTheme::light().secondaryText(), devicePixelRatioF());
    QIcon icon;
    icon.addPixmap(frame, QIcon::Normal);
    icon.addPixmap(frame, QIcon::Disabled);
    m_send->setIcon(icon);
}

void SendEmailDialog::refresh()
{
    const bool editable = !m_sending;
    m_recipients->setEnabled(editable);
    m_subject->setEnabled(editable);
    m_message->setEnabled(editable);
    if (m_formatChoice)
        m_formatChoice->setEnabled(editable);
    m_cancel->setEnabled(editable);
    m_send->setEnabled(m_settingsLoaded && m_configured && !m_sending);

    const bool showNotice = !m_settingsLoaded || !m_configured;
    m_notConfigured->setVisible(showNotice);
    m_noticeGap->setVisible(showNotice);
}

bool showSendEmailDialog(QWidget* place, EmailService& service, SendEmailDialog::SessionSource session,
                         SendEmailRequest request)
{
    SendEmailDialog dialog(service, std::move(session), std::move(request), place ? place->window() : nullptr);
    return dialog.exec() == QDialog::Accepted;
}

bool showSendEmailDialog(QWidget* place, AppContext& context, SendEmailRequest request)
{
    return showSendEmailDialog(
        place, context.service<EmailService>(), [&context] { return context.requireSession(); }, std::move(request));
}
