/*
 * Builds the mobile-money settings card and links its fields to the service. The constructor lays
 * out the widgets, then loads the stored settings in the background; until they arrive `m_loaded`
 * keeps the fields and buttons off. From then on `current` reads the values straight from the
 * widgets, for the connection test as for saving. `refresh` alone decides what is enabled, from
 * `m_loaded`, `m_checking` and the token text, so code that changes either flag calls it
 * afterwards.
 */
#include "features/mobile_money/mobile_money_settings_card.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/theme/app_theme.h"
#include "features/mobile_money/mobile_money_service.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A switch with its bold title and a subtitle under it.
QCheckBox* addSwitchTile(QVBoxLayout* layout, const QString& title, const QString& subtitle, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new QLabel(title, parent);
    titleLabel->setStyleSheet(QStringLiteral("font-weight: 700;"));
    auto* subtitleLabel = new QLabel(subtitle, parent);
    subtitleLabel->setProperty("role", "caption");
    subtitleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(subtitleLabel);
    // The texts take the spare width, which keeps the switch at the right end of the row and lets
    // the subtitle wrap.
    row->addLayout(texts, 1);
    auto* toggle = new QCheckBox(parent);
    // The check box carries no text of its own, so assistive tools get the title through this
    // name.
    toggle->setAccessibleName(title);
    row->addWidget(toggle, 0, Qt::AlignVCenter);
    layout->addLayout(row);
    return toggle;
}

// The balance in the decimal pattern of the interface language: grouped, up to three decimals.
QString balanceText(double balance)
{
    const QLocale locale(I18n::current() == AppLanguage::en ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    // In English 1250.5 is first "1,250.500" and ends as "1,250.5"; 1000 goes from "1,000.000" to
    // "1,000." and then "1,000".
    QString text = locale.toString(balance, 'f', 3);
    const QString point = locale.decimalPoint();
    // The zeros are cut only when a decimal point is present, and the loop stops at that point, so
    // the zeros of the whole part stay.
    if (text.contains(point)) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace

MobileMoneySettingsCard::MobileMoneySettingsCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_service(context.service<MobileMoneyService>())
{
    setObjectName(QStringLiteral("mobileMoneySettingsCard"));
    setProperty("role", "card");
    // A card among others on the settings page: as tall as its content.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    const AppTheme theme = AppTheme::light();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppTheme::cardPadding());
    layout->setSpacing(12);

    m_enabled = addSwitchTile(
        layout, ::tr(QStringLiteral("Mobile Money vérifié à la caisse")),
        ::tr(QStringLiteral("Le client reçoit la demande de paiement sur son téléphone (Orange Money, MTN MoMo) ; la "
                            "vente n'est validée qu'après confirmation de l'opérateur. L'argent arrive sur votre "
                            "application CamPay.")),
        this);
    connect(m_enabled, &QCheckBox::toggled, this, &MobileMoneySettingsCard::refresh);

    auto* tokenLabel = new QLabel(::tr(QStringLiteral("Jeton permanent CamPay")), this);
    tokenLabel->setProperty("role", "fieldLabel");
    layout->addWidget(tokenLabel);
    m_token = new QLineEdit(this);
    m_token->setObjectName(QStringLiteral("tokenField"));
    // The action starts with an empty icon; `setRevealed` below gives it its icon and tooltip, and
    // again at each switch.
    m_reveal = m_token->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_reveal, &QAction::triggered, this, [this] { setRevealed(!m_revealed); });
    connect(m_token, &QLineEdit::textChanged, this, &MobileMoneySettingsCard::refresh);
    layout->addWidget(m_token);
    // The site shown to the user comes from the production endpoint itself, so the guidance
    // follows it if the endpoint changes.
    const QString site = QUrl(CamPayEndpoints::camPay().production).host();
    auto* guidance = new QLabel(
        ::tr(QStringLiteral("{a} → votre application → APP KEYS → jeton permanent."), { { QStringLiteral("a"), site } }),
        this);
    guidance->setProperty("role", "caption");
    guidance->setWordWrap(true);
    layout->addWidget(guidance);
    // Needs both `m_token` and `m_reveal`, and makes the token start masked, before any stored
    // value is put in the field.
    setRevealed(false);

    m_test = addSwitchTile(layout,
                           ::tr(QStringLiteral("Mode test ({a})"),
                                { { QStringLiteral("a"), QUrl(CamPayEndpoints::camPay().demo).host() } }),
                           ::tr(QStringLiteral("Utilise le compte de démonstration CamPay : aucun argent réel. "
                                               "Désactivez-le une fois votre compte validé.")),
                           this);

    auto* warningRow = new QHBoxLayout;
    auto* shield = new QLabel(this);
    shield->setPixmap(appIcon(AppIconKind::policy, theme.primary()).pixmap(20, 20));
    warningRow->addWidget(shield, 0, Qt::AlignTop);
    auto* warning = new QLabel(::tr(QStringLiteral("Ce jeton donne accès à votre compte CamPay : ne le partagez pas, et "
                                                   "laissez les retraits par API désactivés dans votre application "
                                                   "CamPay.")),
                               this);
    warning->setProperty("role", "caption");
    warning->setWordWrap(true);
    warningRow->addWidget(warning, 1);
    layout->addLayout(warningRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_checkProgress = new ProgressCircle(18, this);
    buttons->addWidget(m_checkProgress);
    m_check = new QPushButton(appIcon(AppIconKind::cloudSync, theme.primary()), ::tr(QStringLiteral("Tester la connexion")),
                              this);
    m_check->setObjectName(QStringLiteral("checkButton"));
    connect(m_check, &QPushButton::clicked, this, &MobileMoneySettingsCard::checkConnection);
    buttons->addWidget(m_check);
    m_save = new QPushButton(::tr(QStringLiteral("Enregistrer")), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("variant", "filled");
    connect(m_save, &QPushButton::clicked, this, &MobileMoneySettingsCard::save);
    buttons->addWidget(m_save);
    layout->addLayout(buttons);

    // `refresh` touches every input, both buttons and the progress circle, so it can run only once
    // all of them exist. This first call disables the inputs and hides the circle.
    refresh();
    // The worker gets the service alone and not the card, since widgets may be used only on the
    // interface thread.
    const MobileMoneyService& service = m_service;
    runInBackground(
        this, [&service] { return service.load(); },
        [this](const MobileMoneySettings& settings) {
            // Filling the fields fires their change signals, and so `refresh`, while `m_loaded` is
            // still false. The flag is set last, so the card opens only once all three values are
            // in place. It is set nowhere else: without a loaded value the card stays off, and
            // defaults cannot be saved over the stored settings.
            m_token->setText(settings.token);
            m_enabled->setChecked(settings.enabled);
            m_test->setChecked(settings.test);
            m_loaded = true;
            refresh();
        });
}

MobileMoneySettings MobileMoneySettingsCard::current() const
{
    return { .token = m_token->text(), .enabled = m_enabled->isChecked(), .test = m_test->isChecked() };
}

void MobileMoneySettingsCard::setRevealed(bool revealed)
{
    // Changes only how the token is displayed; the text that `current` returns is the same, masked
    // or not.
    m_revealed = revealed;
    m_token->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    // Hidden characters must not be completed or replaced behind the user's back.
    m_token->setInputMethodHints(revealed ? Qt::ImhNone : Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    const QColor colour = AppTheme::light().secondaryText();
    // The icon and the tooltip show what a click will do, not the present state: a visible token
    // offers "Masquer".
    m_reveal->setIcon(appIcon(revealed ? AppIconKind::visibilityOff : AppIconKind::visibility, colour));
    m_reveal->setToolTip(revealed ? ::tr(QStringLiteral("Masquer")) : ::tr(QStringLiteral("Afficher")));
}

void MobileMoneySettingsCard::checkConnection()
{
    // The button's state holds all the conditions for a test: settings loaded, no test running,
    // token not blank.
    if (!m_check->isEnabled())
        return;
    m_checking = true;
    refresh();
    // The call may wait for CamPay up to its time-outs: it runs for an owner of its own, so that
    // closing the settings screen meanwhile never waits for it; its outcome is then dropped.
    auto* call = new QObject;
    // Becomes null when the card is destroyed, which is how the callbacks below know that nobody
    // is left to tell.
    QPointer<MobileMoneySettingsCard> self(this);
    const MobileMoneyService& service = m_service;
    // `current()` is evaluated here, on the interface thread, and the copy goes to the worker:
    // typing during the test does not alter the values being tested.
    runInBackground(
        call, [&service, settings = current()] { return service.checkConnection(settings); },
        [call, self](double balance) {
            // The owner has no parent, so both outcomes must release it, even when the card is
            // gone. The deletion is deferred because the callback may still be running on its
            // behalf.
            call->deleteLater();
            if (!self)
                return;
            self->m_checking = false;
            self->refresh();
            showNotice(self, ::tr(QStringLiteral("Connexion à CamPay réussie. Solde de l'application : {a} FCFA."),
                                  { { QStringLiteral("a"), balanceText(balance) } }));
        },
        [call, self](const QString& text) {
            call->deleteLater();
            if (!self)
                return;
            // A failure must clear the flag as a success does, or the test button would stay off
            // and the circle visible.
            self->m_checking = false;
            self->refresh();
            showNotice(self, text, { .kind = NoticeKind::error });
        });
}

void MobileMoneySettingsCard::save()
{
    // The session is requested inside the guarded action, so a refusal there is handled like one
    // from the service, and the success text is for a save that went through.
    runGuarded(
        this, [this] { m_service.save(m_context.requireSession(), current()); },
        ::tr(QStringLiteral("Réglages Mobile Money enregistrés.")));
}

void MobileMoneySettingsCard::refresh()
{
    m_enabled->setEnabled(m_loaded);
    m_test->setEnabled(m_loaded);
    m_token->setEnabled(m_loaded);
    // A second test cannot start while one runs, and a blank token leaves nothing to try.
    m_check->setEnabled(m_loaded && !m_checking && !m_token->text().trimmed().isEmpty());
    m_checkProgress->setVisible(m_checking);
    // Saving does not wait for a token, because a blank one is valid while the feature is off; the
    // service's token check decides. It also stays possible during a test.
    m_save->setEnabled(m_loaded);
}
