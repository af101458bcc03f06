/*
 * Collects one mobile-money payment at the till and leaves its reference text in m_result. The
 * constructor builds both panels and loads the settings in the background; settingsLoaded then
 * picks verified or manual mode. In verified mode sendRequest obtains a reference, follow listens
 * to the transaction, and a confirmed status closes the dialog after a pause; in manual mode the
 * trimmed text the cashier typed becomes the reference. The displayed state is not stored: state()
 * derives it from a few fields, and refresh() must run after these change so that the widgets
 * agree.
 */
#include "features/mobile_money/momo_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "features/mobile_money/momo_follow_up.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_in_background.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 420;
// Milliseconds, for the timer in follow: the confirmation stays readable for a moment, where
// accepting at once would hide it.
constexpr int confirmationPause = 900;

// A default QColor is invalid, so with neither a colour nor the small size no style sheet is set
// and the label keeps the inherited look.
QLabel* wrappedLabel(const QString& text, QWidget* parent, const QColor& color = {}, bool small = false)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QString style;
    if (color.isValid())
        style += QStringLiteral("color: %1;").arg(color.name());
    if (small)
        style += QStringLiteral("font-size: 12px;");
    if (!style.isEmpty())
        label->setStyleSheet(style);
    return label;
}

} // namespace

MomoDialog::MomoDialog(AppContext& context, qint64 amount, const QString& label, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Mobile Money — {a}"), { { QStringLiteral("a"), label } }), parent)
    , m_context(context)
    , m_service(context.service<MobileMoneyService>())
    , m_amount(amount)
    , m_currencyCode(context.requireSession().organization.currencyCode)
{
    setObjectName(QStringLiteral("momoDialog"));
    const AppTheme theme = AppTheme::light();
    auto* content = new QWidget(this);
    content->setFixedWidth(contentWidth);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    body()->addWidget(content);

    m_loading = new ProgressCircle(32, content);
    layout->addWidget(m_loading, 0, Qt::AlignCenter);

    // Verified mode.
    m_verifiedPanel = new QWidget(content);
    auto* verified = new QVBoxLayout(m_verifiedPanel);
    verified->setContentsMargins(0, 0, 0, 0);
    verified->setSpacing(8);
    auto* phoneLabel = new QLabel(::tr(QStringLiteral("Numéro Orange Money / MTN MoMo du client")), m_verifiedPanel);
    phoneLabel->setProperty("role", "fieldLabel");
    verified->addWidget(phoneLabel);
    auto* phoneRow = new QHBoxLayout;
    phoneRow->setSpacing(6);
    auto* prefix = new QLabel(QStringLiteral("+237 "), m_verifiedPanel);
    prefix->setProperty("role", "secondary");
    m_phone = new QLineEdit(m_verifiedPanel);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setPlaceholderText(MobileMoneyService::samplePhone());
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    phoneRow->addWidget(prefix);
    phoneRow->addWidget(m_phone, 1);
    verified->addLayout(phoneRow);

    const QColor hintColour = theme.tertiary().isValid() ? theme.tertiary() : theme.secondary();
    m_testHint = wrappedLabel(::tr(QStringLiteral("Mode test CamPay : 670 00 00 01 et 690 00 00 01 donnent un paiement "
                                                  "réussi ; 670 00 00 02 et 690 00 00 02, un refus.")),
                              m_verifiedPanel, hintColour, true);
    verified->addWidget(m_testHint);

    m_waitingPanel = new QWidget(m_verifiedPanel);
    auto* waiting = new QVBoxLayout(m_waitingPanel);
    waiting->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QProgressBar(m_waitingPanel);
    // Minimum and maximum both 0 make Qt draw a busy bar, as the time the customer needs is
    // unknown.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    waiting->addWidget(bar);
    waiting->addWidget(wrappedLabel(
        ::tr(QStringLiteral("Demande envoyée. Le client valide sur son téléphone avec son code secret…")), m_waitingPanel));
    waiting->addWidget(wrappedLabel(::tr(QStringLiteral("S'il ne reçoit rien, il compose *126# (MTN) ou #150*50# "
                                                        "(Orange) pour voir ses paiements en attente.")),
                                    m_waitingPanel, theme.secondaryText(), true));
    verified->addWidget(m_waitingPanel);

    m_confirmedPanel = new QWidget(m_verifiedPanel);
    auto* confirmed = new QHBoxLayout(m_confirmedPanel);
    confirmed->setContentsMargins(0, 0, 0, 0);
    auto* mark = new QLabel(m_confirmedPanel);
    mark->setPixmap(appIcon(AppIconKind::checkCircle, AppTheme::success()).pixmap(22, 22));
    confirmed->addWidget(mark);
    confirmed->addWidget(wrappedLabel(::tr(QStringLiteral("Paiement confirmé par l'opérateur.")), m_confirmedPanel,
                                      AppTheme::success()),
                         1);
    verified->addWidget(m_confirmedPanel);

    m_refusedLabel = wrappedLabel(
        ::tr(QStringLiteral("Paiement refusé, annulé ou expiré. Vous pouvez renvoyer la demande.")), m_verifiedPanel,
        theme.error());
    verified->addWidget(m_refusedLabel);
    m_errorLabel = wrappedLabel(QString(), m_verifiedPanel, theme.error());
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    verified->addWidget(m_errorLabel);
    m_referenceLabel = wrappedLabel(QString(), m_verifiedPanel, theme.secondaryText(), true);
    m_referenceLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    verified->addWidget(m_referenceLabel);
    layout->addWidget(m_verifiedPanel);

    // Manual mode.
    m_manualPanel = new QWidget(content);
    auto* manual = new QVBoxLayout(m_manualPanel);
    manual->setContentsMargins(0, 0, 0, 0);
    manual->setSpacing(8);
    m_manualNote = wrappedLabel(QString(), m_manualPanel);
    manual->addWidget(m_manualNote);
    manual->addWidget(wrappedLabel(::tr(QStringLiteral("Vérifiez le SMS de confirmation sur le téléphone de la caisse, "
                                                       "puis saisissez son numéro de transaction :")),
                                   m_manualPanel));
    auto* referenceLabel = new QLabel(::tr(QStringLiteral("Référence de la transaction")), m_manualPanel);
    referenceLabel->setProperty("role", "fieldLabel");
    manual->addWidget(referenceLabel);
    m_referenceField = new QLineEdit(m_manualPanel);
    m_referenceField->setObjectName(QStringLiteral("referenceField"));
    manual->addWidget(m_referenceField);
    // Updates the validate button as the text changes. refresh also uses the buttons created
    // further down, so the field's text must not change before they exist.
    connect(m_referenceField, &QLineEdit::textChanged, this, &MomoDialog::refresh);
    layout->addWidget(m_manualPanel);

    m_cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter belongs to the fields (send, validate: mainButton), never to a default button.
    m_cancel->setAutoDefault(false);
    m_send = addButton(::tr(QStringLiteral("Envoyer la demande")), "filled", QStringLiteral("sendButton"));
    m_send->setIcon(appIcon(AppIconKind::send, AppTheme::light().onPrimary()));
    m_send->setAutoDefault(false);
    connect(m_send, &QPushButton::clicked, this, &MomoDialog::sendRequest);
    m_validate = addButton(::tr(QStringLiteral("Valider")), "filled", QStringLiteral("validateButton"));
    m_validate->setAutoDefault(false);
    // The empty test backs up the disabled button, so blank text cannot become a result. Typing "
    // 12345 " gives "Mobile Money · 12345". m_result is set before accept, as the caller reads it
    // once the dialog has closed.
    connect(m_validate, &QPushButton::clicked, this, [this] {
        const QString typed = m_referenceField->text().trimmed();
        if (typed.isEmpty())
            return;
        m_result = QStringLiteral("Mobile Money · ") + typed;
        accept();
    });

    // Puts the widgets in the loading state before the dialog is shown; without it both panels
    // would be visible until the settings arrive.
    refresh();
    const MobileMoneyService& service = m_service;
    runInBackground(
        this, [&service] { return service.load(); },
        [this](const MobileMoneySettings& settings) { settingsLoaded(settings); },
        [this](const QString& text) {
            // Unreadable settings: the cashier can still type the reference.
            m_error = text;
            // Default settings end the loading state, which would otherwise last as long as the
            // dialog.
            settingsLoaded({});
        });
}

// Covers a dialog destroyed without passing through done; after done there is no follow-up left to
// stop.
MomoDialog::~MomoDialog()
{
    stopFollowing();
}

// The first matching test wins, so the order matters: the mode comes before the progress, and
// m_sending before any status. Settings loaded, verified mode, m_sending false and status pending
// give waiting. No status gives idle, which is also where a failed request or a broken follow-up
// ends.
MomoDialog::State MomoDialog::state() const
{
    if (!m_loaded)
        return State::loading;
    if (!m_verified)
        return State::manual;
    if (m_sending)
        return State::sending;
    if (m_status == MomoStatus::pending)
        return State::waiting;
    if (m_status == MomoStatus::complete)
        return State::confirmed;
    if (m_status == MomoStatus::failed)
        return State::refused;
    return State::idle;
}

// QDialog's accept and reject both end here, so one override stops the follow-up for a payment, a
// cancel or the window's close button.
void MomoDialog::done(int result)
{
    stopFollowing();
    StandardDialog::done(result);
}

void MomoDialog::settingsLoaded(const MobileMoneySettings& settings)
{
    m_loaded = true;
    m_testMode = settings.test;
    m_verified = settings.isConfigured() && m_currencyCode == QLatin1String("XAF");
    if (settings.isConfigured() && !m_verified)
        // CamPay collects XAF only: another currency's minor units would be asked as francs.
        m_manualNote->setText(::tr(QStringLiteral("Le Mobile Money vérifié n'encaisse que des francs CFA (XAF) : "
                                                  "saisissez la référence de la transaction.")));
    else
        m_manualNote->setText(
            ::tr(QStringLiteral("La vérification automatique n'est pas activée (Paramètres → Mobile Money).")));
    // Shows the chosen panel before the focus goes to its field.
    refresh();
    (m_verified ? m_phone : m_referenceField)->setFocus();
}

void MomoDialog::sendRequest()
{
    // Lets a request start from idle or refused. While loading, m_verified is still false, so that
    // state is turned away too. This keeps a second payment request from leaving while one is
    // open, whatever the button shows.
    if (!m_verified || m_sending || m_status == MomoStatus::pending || m_status == MomoStatus::complete)
        return;
    // All three change before refresh: after a refusal, m_status goes from failed to empty and the
    // state becomes sending, so the old refusal and error disappear and the send button is
    // disabled.
    m_sending = true;
    m_error.clear();
    m_status.reset();
    refresh();

    // The request may wait for CamPay up to its time-outs: it runs for an owner of its own, so
    // that closing the dialog meanwhile never waits for it; its outcome is then dropped.
    auto* request = new QObject;
    QPointer<MomoDialog> self(this);
    const MobileMoneyService& service = m_service;
    // The phone text is copied here, so the worker reads no widget. Both callbacks release the
    // owner before any early return, since it has no parent to delete it.
    runInBackground(
        request,
        [&service, amount = m_amount, phone = m_phone->text(), currency = m_currencyCode] {
            return service.request(amount, phone, currency);
        },
        [request, self](const QString& reference) {
            request->deleteLater();
            if (!self)
                return;
            self->m_sending = false;
            // A closed dialog can still exist as a hidden object; a follow-up started for it would
            // poll with nobody to see the outcome.
            if (!self->isVisible())
                return;
            self->m_reference = reference;
            // Set by hand because the first query comes one interval later; without it the state
            // would fall back to idle and allow a second request.
            self->m_status = MomoStatus::pending;
            self->follow(reference);
            self->refresh();
        },
        [request, self](const QString& text) {
            request->deleteLater();
            if (!self)
                return;
            self->m_sending = false;
            if (!self->isVisible())
                return;
            // m_status was emptied when the request began, so the state is now idle and the
            // cashier can send again.
            self->m_error = text;
            self->refresh();
        });
}

// Replaces any earlier follow-up, so that a former transaction cannot alter the state of this one.
// The dialog is the context of both connections, so Qt drops them when it is destroyed.
void MomoDialog::follow(const QString& reference)
{
    stopFollowing();
    m_followUp = m_service.watch(reference);
    connect(m_followUp, &MomoFollowUp::statusReceived, this, [this](MomoStatus status) {
        m_status = status;
        refresh();
        if (status != MomoStatus::complete)
            return;
        QTimer::singleShot(confirmationPause, this, [this] {
            // The dialog may have been closed during the pause; it must not gain a result after
            // that.
            if (!isVisible() || m_result)
                return;
            m_result = QStringLiteral("Mobile Money ") + MobileMoneyService::normalizePhone(m_phone->text()).value_or(QString())
                + QStringLiteral(" · ") + m_reference.value_or(QString());
            accept();
        });
    });
    // A breakdown that is not CamPay's refusal: say so and give the cashier the send button back
    // rather than wait for ever.
    connect(m_followUp, &MomoFollowUp::failedWith, this, [this](const QString& text) {
        // An empty status means idle, which unlocks the phone field and the send button; failed
        // would show the refusal text instead.
        m_status.reset();
        m_error = text;
        refresh();
    });
}

// The QPointer is null once the follow-up has deleted itself, so this can be called at any time,
// even twice, as done and the destructor do.
void MomoDialog::stopFollowing()
{
    if (m_followUp)
        m_followUp->cancel();
    m_followUp = nullptr;
}

// Derives the whole display from the fields and changes none of them, so extra calls do no harm.
void MomoDialog::refresh()
{
    const State current = state();
    m_loading->setVisible(current == State::loading);
    m_verifiedPanel->setVisible(m_loaded && m_verified);
    m_manualPanel->setVisible(current == State::manual);
    m_testHint->setVisible(m_testMode);
    m_phone->setEnabled(current != State::waiting && current != State::confirmed);
    m_waitingPanel->setVisible(current == State::waiting);
    m_confirmedPanel->setVisible(current == State::confirmed);
    m_refusedLabel->setVisible(current == State::refused);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_referenceLabel->setText(m_reference ? ::tr(QStringLiteral("Transaction : {a}"), { { QStringLiteral("a"), *m_reference } })
                                          : QString());
    m_referenceLabel->setVisible(m_reference.has_value());

    m_send->setVisible(m_loaded && m_verified);
    m_send->setText(current == State::refused ? ::tr(QStringLiteral("Renvoyer la demande"))
                                              : ::tr(QStringLiteral("Envoyer la demande")));
    m_send->setEnabled(current == State::idle || current == State::refused);
    m_validate->setVisible(current == State::manual);
    m_validate->setEnabled(!m_referenceField->text().trimmed().isEmpty());
    // Hidden widgets take no room in the layout, so the dialog is fitted again to what is shown
    // now.
    adjustSize();
}

std::optional<QString> showMobileMoneyDialog(AppContext& context, QWidget* parent, qint64 amount, const QString& label)
{
    MomoDialog dialog(context, amount, label, parent);
    dialog.exec();
    // This is MomoDialog's own result(), which hides QDialog's integer code; it is empty unless a
    // payment set m_result. The copy is made before the dialog on the stack is destroyed.
    return dialog.result();
}

QPushButton* MomoDialog::mainButton() const
{
    QPushButton* button = focusWidget() == m_referenceField ? m_validate : m_send;
    // isVisibleTo does not depend on the dialog itself being shown. Null means that there is no
    // button to trigger: with the focus in a blank reference field the validate button is
    // disabled, and in manual mode with the focus elsewhere the send button is hidden.
    return button->isVisibleTo(this) && button->isEnabled() ? button : nullptr;
}
