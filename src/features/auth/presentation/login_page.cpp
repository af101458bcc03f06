/*
 * Lays out the sign-in screen and runs one login attempt at a time. submit() copies the fields,
 * marks the page busy and sends AuthService::login to a worker; the outcome comes back through
 * endSubmission(), which frees the form, shows the error if there is one and hands a new session
 * to the notifier. Setting the session comes last because it can destroy this page. The show, hide
 * and resize handlers look after focus, the typed password and the choice between two panels and
 * one.
 */
#include "features/auth/presentation/login_page.h"

#include "core/security/session_notifier.h"
#include "features/auth/data/auth_service.h"

#include "core/constants/app_info.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/ostrel_wordmark.h"
#include "shared/widgets/password_field.h"
#include "shared/widgets/progress_circle.h"
#include "shared/widgets/run_in_background.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadialGradient>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Below this width the dark panel gives way and the form stands alone, under a small mark.
constexpr int twoPanelMinimumWidth = 900;
constexpr int formWidth = 380;
constexpr int spinnerSize = 20;

// Takes the theme's text colour for the dark panel and changes only its alpha, so every faint line
// on the panel shares one hue.
QColor whiteAt(qreal opacity)
{
    QColor color = AppTheme::onBrandBlack();
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// The label belongs to `parent`, but the caller must still add it to a layout. Its background is
// made transparent so that the painted gradient shows behind the text.
QLabel* brandLine(const QString& text, int pixelSize, qreal opacity, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(whiteAt(opacity))));
    return label;
}

// The near-black half with a faint glow of the brand orange, so the panel is calm but not flat.
class BrandPanel final : public QWidget
{
public:
    explicit BrandPanel(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("loginBrand"));
        // Promises Qt that paintEvent covers every pixel, so the background is not erased first.
        // The base gradient must therefore go on filling the whole area.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = rect();
        QLinearGradient base(area.topLeft(), area.bottomRight());
        base.setColorAt(0, AppTheme::brandBlack());
        base.setColorAt(1, AppTheme::brandBlackWarm());
        painter.fillRect(area, base);

        QColor glow = AppTheme::brandOrange();
        // Changes the alpha of the shared `glow` between the two stops, which works because each
        // stop stores its own copy of the colour. The outer stop keeps the same hue at alpha 0, so
        // the halo fades out without a visible edge.
        const auto halo = [&](QPointF centre, qreal radius, qreal opacity) {
            QRadialGradient gradient(centre, radius);
            glow.setAlphaF(static_cast<float>(opacity));
            gradient.setColorAt(0, glow);
            glow.setAlphaF(0);
            gradient.setColorAt(1, glow);
            painter.fillRect(area, gradient);
        };
        // Both centres lie outside the panel, so only part of each halo shows. On a panel of 700
        // by 800 the first is centred at (665, 816) with radius 600, the second at (35, -40) with
        // radius 360.
        halo(QPointF(area.width() * 0.95, area.height() * 1.02), area.height() * 0.75, 0.20);
        halo(QPointF(area.width() * 0.05, area.height() * -0.05), area.height() * 0.45, 0.07);

        // Two thin arcs echoing the mark's rounded shape, barely visible.
        painter.setPen(QPen(whiteAt(0.05), 1.2));
        // The circles are centred past the bottom right corner, which leaves only arcs in view: on
        // a panel of 700 by 800, radii 336 and 496 around (714, 840). The painter has no brush
        // set, so nothing is filled.
        const QPointF corner(area.width() * 1.02, area.height() * 1.05);
        for (const qreal radius : { area.height() * 0.42, area.height() * 0.62 })
            painter.drawEllipse(corner, radius, radius);
    }
};

} // namespace

LoginPage::LoginPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("loginPage"));
    const AppTheme theme = AppTheme::light();

    // Left: the product.
    m_brand = new BrandPanel(this);
    // The panel never widens the window: below twoPanelMinimumWidth it is hidden instead.
    m_brand->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* brandLayout = new QVBoxLayout(m_brand);
    brandLayout->setContentsMargins(72, 56, 64, 56);
    brandLayout->setSpacing(0);
    brandLayout->addStretch(1);
    brandLayout->addWidget(new OstrelWordmark(72, AppTheme::onBrandBlack(), m_brand), 0, Qt::AlignLeft);
    brandLayout->addSpacing(36);
    QLabel* tagline = brandLine(::tr(QStringLiteral("Le logiciel universel de gestion d'entreprise.")), 22, 1.0,
                                QFont::Light, m_brand);
    tagline->setObjectName(QStringLiteral("loginTagline"));
    tagline->setMaximumWidth(480);
    brandLayout->addWidget(tagline);
    brandLayout->addSpacing(14);
    QLabel* modules = brandLine(::tr(QStringLiteral("Ventes · Stocks · Achats · Finances · Modules métiers")), 15, 0.60,
                                QFont::Normal, m_brand);
    modules->setObjectName(QStringLiteral("loginModules"));
    brandLayout->addWidget(modules);
    brandLayout->addSpacing(56);
    QLabel* maker = brandLine(::tr(QStringLiteral("Développé par {a}"), { { QStringLiteral("a"), AppInfo::maker() } }),
                              14, 0.70, QFont::Normal, m_brand);
    maker->setObjectName(QStringLiteral("loginMaker"));
    brandLayout->addWidget(maker);
    brandLayout->addSpacing(6);
    // Addresses are the same in every language.
    QString site = AppInfo::website();
    site.remove(QStringLiteral("https://"));
    // The single argument fills both %1 places, so the scheme has to be removed first or it would
    // end up inside the mail address too.
    QLabel* contact = brandLine(QStringLiteral("%1  ·  contact@%1").arg(site), 12, 0.38, QFont::Normal, m_brand);
    contact->setObjectName(QStringLiteral("loginContact"));
    brandLayout->addWidget(contact);
    brandLayout->addStretch(1);

    // Right: the form, in one column.
    auto* formSide = new QWidget(this);
    formSide->setObjectName(QStringLiteral("loginFormSide"));
    auto* column = new QWidget(formSide);
    column->setObjectName(QStringLiteral("loginForm"));
    column->setFixedWidth(formWidth);
    auto* form = new QVBoxLayout(column);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(0);

    // Starts hidden; resizeEvent shows it when the brand panel is hidden, so that one of the two
    // marks is on screen.
    m_compactMark = new OstrelWordmark(40, std::nullopt, column);
    m_compactMark->hide();
    form->addWidget(m_compactMark, 0, Qt::AlignLeft);
    form->addSpacing(28);

    auto* title = new QLabel(::tr(QStringLiteral("Connexion")), column);
    title->setObjectName(QStringLiteral("loginTitle"));
    form->addWidget(title);
    form->addSpacing(6);
    auto* offlineRow = new QHBoxLayout;
    offlineRow->setSpacing(8);
    auto* offlineIcon = new QLabel(column);
    offlineIcon->setPixmap(appIcon(AppIconKind::cloudOff, theme.secondaryText()).pixmap(QSize(16, 16)));
    offlineRow->addWidget(offlineIcon);
    auto* offline = new QLabel(::tr(QStringLiteral("Fonctionne sans connexion Internet.")), column);
    offline->setObjectName(QStringLiteral("loginOffline"));
    offline->setProperty("role", "secondary");
    offlineRow->addWidget(offline, 1);
    form->addLayout(offlineRow);
    form->addSpacing(32);

    auto* identifierLabel = new QLabel(::tr(QStringLiteral("Identifiant")), column);
    identifierLabel->setProperty("role", "fieldLabel");
    form->addWidget(identifierLabel);
    form->addSpacing(6);
    m_identifier = new QLineEdit(column);
    m_identifier->setObjectName(QStringLiteral("loginIdentifier"));
    m_identifier->addAction(appIcon(AppIconKind::person, theme.secondaryText()), QLineEdit::LeadingPosition);
    // These are only hints to input methods. Capitals typed anyway do no harm, since
    // AuthService::login normalises the identifier.
    m_identifier->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhPreferLowercase);
    m_identifier->setAccessibleName(identifierLabel->text());
    identifierLabel->setBuddy(m_identifier);
    form->addWidget(m_identifier);
    form->addSpacing(18);

    // The callback ignores the text it receives: submit() reads both fields itself, so every way
    // of submitting takes the same path.
    m_password = new PasswordField({ .label = ::tr(QStringLiteral("Mot de passe")),
                                     .placeholder = {},
                                     .autofocus = false,
                                     .onSubmit = [this](const QString&) { submit(); } },
                                   column);
    m_password->lineEdit()->addAction(appIcon(AppIconKind::lock, theme.secondaryText()), QLineEdit::LeadingPosition);
    m_password->lineEdit()->setAccessibleName(::tr(QStringLiteral("Mot de passe")));
    form->addWidget(m_password);

    m_error = new QLabel(column);
    m_error->setObjectName(QStringLiteral("loginError"));
    m_error->setProperty("role", "error");
    m_error->setWordWrap(true);
    // The line is reserved while there is no error, so the form does not jump when one appears.
    m_error->ensurePolished();
    m_error->setMinimumHeight(m_error->fontMetrics().lineSpacing());
    // sizePolicy() returns a copy, so the change takes effect only once it is set back on the
    // label.
    QSizePolicy reserved = m_error->sizePolicy();
    reserved.setRetainSizeWhenHidden(true);
    m_error->setSizePolicy(reserved);
    m_error->hide();
    form->addSpacing(14);
    form->addWidget(m_error);
    form->addSpacing(18);

    m_submit = new QPushButton(::tr(QStringLiteral("Se connecter")), column);
    m_submit->setObjectName(QStringLiteral("loginSubmit"));
    m_submit->setProperty("variant", "filled");
    m_submit->setCursor(Qt::PointingHandCursor);
    form->addWidget(m_submit);
    // A child of the button but in no layout, so placeSpinner() has to centre it by hand.
    m_spinner = new ProgressCircle(spinnerSize, m_submit, theme.onPrimary());
    m_spinner->hide();

    auto* formLayout = new QVBoxLayout(formSide);
    formLayout->setContentsMargins(40, 40, 40, 40);
    formLayout->addStretch(1);
    formLayout->addWidget(column, 0, Qt::AlignHCenter);
    formLayout->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Equal stretch gives each side half of the page, 600 pixels each at a width of 1200. With the
    // brand panel hidden, the form side takes the full width.
    layout->addWidget(m_brand, 1);
    layout->addWidget(formSide, 1);

    // The rules find their widgets by object name, so renaming one above silently drops its style.
    // The last rule also depends on the "busy" property that setBusy() writes.
    setStyleSheet(QStringLiteral("#loginFormSide { background: %1; }"
                                 "#loginTitle { font-size: 28px; font-weight: 700; color: %2; }"
                                 "#loginForm QLineEdit { padding: 10px 12px; font-size: 15px; }"
                                 "#loginError { font-size: 13px; }"
                                 "#loginSubmit { padding: 11px 16px; font-size: 15px; min-height: 22px; }"
                                 // Busy is not unavailable: the button keeps its colour under the spinner.
                                 "#loginSubmit[busy=\"true\"]:disabled { background: %3; border-color: %3; }")
                      .arg(cssColor(theme.surface()), cssColor(theme.onSurface()),
                           cssColor(blend(theme.surface(), theme.primary(), 0.8))));
    formSide->setAttribute(Qt::WA_StyledBackground);

    connect(m_identifier, &QLineEdit::returnPressed, this, &LoginPage::submit);
    connect(m_submit, &QPushButton::clicked, this, &LoginPage::submit);
    // Tab order is built in pairs, each starting where the one before ended: identifier, password,
    // button.
    setTabOrder(m_identifier, m_password->lineEdit());
    setTabOrder(m_password->lineEdit(), m_submit);
}

QString LoginPage::errorText() const
{
    // isHidden() looks at the label's own state, so the message can be read even while the page
    // itself is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void LoginPage::submit()
{
    // Disabling the button is not enough: Enter in either field still calls this method while a
    // login is running.
    if (m_busy)
        return;
    setBusy(true);
    showError(QString());

    AuthService& auth = m_context.service<AuthService>();
    // Copied here on the UI thread, so the worker never touches a widget and later typing cannot
    // alter the attempt in progress.
    const QString identifier = m_identifier->text();
    const QString password = m_password->text();
    // The worker only reads and writes through the service; the session reaches the holder on
    // this thread. A refusal, or any other failure (a damaged database, a bug), is said on the
    // screen, where the user looks.
    runInBackground(
        this, [&auth, identifier, password] { return auth.login(identifier, password); },
        [this](const AppSession& session) { endSubmission(session, QString()); },
        [this](const QString& failure) { endSubmission(std::nullopt, failure); });
}

void LoginPage::endSubmission(const std::optional<AppSession>& session, const QString& error)
{
    // The form is restored before the session is set, because after that the page may no longer
    // exist and its members must not be touched.
    setBusy(false);
    showError(error);
    // A QPointer turns null when its object is destroyed, so the signal is emitted only if the
    // page outlived the session change.
    QPointer<LoginPage> alive(this);
    // The router may take this screen away as soon as the session is set.
    if (session)
        m_context.sessionNotifier().setSession(*session);
    if (alive)
        emit submissionFinished();
}

void LoginPage::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setEnabled(!busy);
    m_submit->setProperty("busy", busy);
    // A style sheet rule that selects on a property is not applied again when the property
    // changes. Unpolishing and polishing makes the button pick up its busy colour, or lose it.
    m_submit->style()->unpolish(m_submit);
    m_submit->style()->polish(m_submit);
    // The spinner takes the label's place; the button keeps its size.
    m_submit->setText(busy ? QString() : ::tr(QStringLiteral("Se connecter")));
    m_spinner->setVisible(busy);
    placeSpinner();
}

void LoginPage::showError(const QString& message)
{
    m_error->setText(message);
    // An empty message hides the label, which is also how submit() clears the previous error. Its
    // line stays reserved by the size policy set in the constructor.
    m_error->setVisible(!message.isEmpty());
}

void LoginPage::placeSpinner()
{
    // Coordinates are relative to the button: in one of 380 by 46 the 20-pixel spinner goes to
    // (180, 13).
    m_spinner->move((m_submit->width() - spinnerSize) / 2, (m_submit->height() - spinnerSize) / 2);
}

void LoginPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the screen opens (not when the window comes back from the task bar).
    if (!event->spontaneous())
        m_identifier->setFocus(Qt::OtherFocusReason);
}

void LoginPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Left for the shell: should the screen be shown again after a logout, the last user's
    // password must not be there for anyone to press Enter on.
    if (!event->spontaneous())
        m_password->setText(QString());
}

void LoginPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limit is inclusive: at 900 both panels show, at 899 the form stands alone. It is the
    // page's own width that counts, not the window's.
    const bool twoPanels = width() >= twoPanelMinimumWidth;
    m_brand->setVisible(twoPanels);
    m_compactMark->setVisible(!twoPanels);
    placeSpinner();
}
