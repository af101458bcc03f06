#include "features/onboarding/presentation/onboarding_page.h"

#include "features/onboarding/data/setup_service.h"
#include "features/onboarding/presentation/activity_step.h"
#include "features/onboarding/presentation/administrator_step.h"
#include "features/onboarding/presentation/company_step.h"
#include "features/onboarding/presentation/configuration_step.h"
#include "features/onboarding/presentation/modules_step.h"
#include "core/synchronization/sync_service.h"
#include "features/onboarding/presentation/join_account_dialog.h"
#include "features/onboarding/presentation/steps_pane.h"

#include "core/security/session_notifier.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/configured_notifier.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/run_in_background.h"

#include <QAbstractButton>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct StepTitles {
    const char* name;
    const char* heading;
};

// Names in the steps pane and headings above each step, in step order.
constexpr StepTitles stepTitles[wizard::stepCount] = {
    { "Entreprise", "Présentez votre entreprise" },
    { "Activité", "Quelle est votre activité ?" },
    { "Modules", "Modules recommandés" },
    { "Administrateur", "Compte administrateur principal" },
    { "Configuration", "Configuration commerciale" },
};

// The widest the step column grows, and the least space beside it (logical pixels).
constexpr int columnWidth = 760;
constexpr int sideMargin = 48;

QStringList stepNames()
{
    QStringList names;
    for (const StepTitles& titles : stepTitles)
        names << QString::fromUtf8(titles.name);
    return names;
}

} // namespace

OnboardingPage::OnboardingPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_pane(new StepsPane(stepNames(), this))
    , m_scroll(new QScrollArea(this))
    , m_counter(new QLabel)
    , m_heading(new QLabel)
    , m_activityStep(new ActivityStep(m_answers))
    , m_modulesStep(new ModulesStep(m_answers, context.moduleRegistry()))
    , m_error(new QLabel)
    , m_progress(new QProgressBar)
    , m_previous(new QPushButton(::tr(QStringLiteral("Précédent"))))
    , m_next(new QPushButton(::tr(QStringLiteral("Suivant"))))
{
    setObjectName(QStringLiteral("onboardingPage"));
    const AppTheme theme = AppTheme::light();

    auto* companyStep = new CompanyStep(m_answers);
    auto* administratorStep = new AdministratorStep(m_answers);
    m_steps = { companyStep, m_activityStep, m_modulesStep, administratorStep, new ConfigurationStep(m_answers) };

    m_counter->setObjectName(QStringLiteral("stepCounter"));
    m_counter->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600;").arg(cssColor(theme.primary())));
    m_heading->setObjectName(QStringLiteral("stepHeading"));
    m_heading->setProperty("role", "title");
    m_heading->setWordWrap(true);

    // The content column: readable width, centred in what the steps pane leaves.
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("stepColumn"));
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    columnLayout->addWidget(m_counter);
    columnLayout->addSpacing(6);
    columnLayout->addWidget(m_heading);
    columnLayout->addSpacing(24);
    for (QWidget* step : m_steps)
        columnLayout->addWidget(step);
    columnLayout->addStretch(1);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("stepContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(sideMargin, 40, sideMargin, 32);
    m_contentLayout->addWidget(column);
    m_content->installEventFilter(this);
    m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-weight: 500;").arg(cssColor(theme.error())));
    m_error->hide();
    m_progress->setObjectName(QStringLiteral("setupProgress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_previous->setObjectName(QStringLiteral("previousButton"));
    m_next->setObjectName(QStringLiteral("nextButton"));
    m_next->setProperty("variant", "filled");
    m_next->setMinimumWidth(120);
    m_previous->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_next->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto* foot = new QFrame(this);
    foot->setObjectName(QStringLiteral("footBar"));
    foot->setStyleSheet(QStringLiteral("#footBar { background: %1; border-top: 1px solid %2; }")
                            .arg(cssColor(theme.surface()), cssColor(theme.outlineVariant())));
    auto* errorMark = new QLabel(foot);
    errorMark->setObjectName(QStringLiteral("errorMark"));
    errorMark->setPixmap(appIcon(AppIconKind::errorCircle, theme.error()).pixmap(QSize(18, 18), devicePixelRatioF()));
    errorMark->hide();
    m_errorMark = errorMark;
    m_footRow = new QHBoxLayout;
    m_footRow->setContentsMargins(sideMargin, 14, sideMargin, 14);
    m_footRow->setSpacing(10);
    m_footRow->addWidget(errorMark, 0, Qt::AlignVCenter);
    m_footRow->addWidget(m_error, 1);
    // Takes the room while there is no error, so that the buttons keep to the right.
    m_footRow->addStretch(0);
    m_footRow->addWidget(m_previous);
    m_footRow->addWidget(m_next);
    auto* footLayout = new QVBoxLayout(foot);
    footLayout->setContentsMargins(0, 0, 0, 0);
    footLayout->setSpacing(0);
    footLayout->addWidget(m_progress);
    footLayout->addLayout(m_footRow);

    auto* right = new QWidget(this);
    right->setObjectName(QStringLiteral("stepArea"));
    right->setStyleSheet(QStringLiteral("#stepArea, #stepArea QScrollArea, #stepContent { background: %1; }")
                             .arg(cssColor(theme.pageBackground())));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    rightLayout->addWidget(m_scroll, 1);
    rightLayout->addWidget(foot);

    // The other road: a computer whose business already works with the online account joins it.
    if (auto* paneLayout = qobject_cast<QVBoxLayout*>(m_pane->layout())) {
        auto* already = new QLabel(::tr(QStringLiteral("Votre entreprise utilise déjà OStrel sur un autre poste ?")), m_pane);
        already->setWordWrap(true);
        already->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(cssColor(AppTheme::onBrandBlack())));
        paneLayout->addWidget(already);
        paneLayout->addSpacing(8);
        m_joinButton = new QPushButton(::tr(QStringLiteral("Rejoindre un compte existant")), m_pane);
        m_joinButton->setObjectName(QStringLiteral("joinAccountButton"));
        connect(m_joinButton, &QPushButton::clicked, this, &OnboardingPage::joinExisting);
        paneLayout->addWidget(m_joinButton, 0, Qt::AlignLeft);
    }

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pane);
    layout->addWidget(right, 1);

    connect(m_next, &QPushButton::clicked, this, &OnboardingPage::next);
    connect(m_previous, &QPushButton::clicked, this, &OnboardingPage::previous);
    // Enter in a one-line field moves on as the forward button would.
    for (QLineEdit* field : findChildren<QLineEdit*>())
        connect(field, &QLineEdit::returnPressed, this, &OnboardingPage::next);

    goTo(wizard::companyStep);
}

QString OnboardingPage::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void OnboardingPage::next()
{
    if (m_busy)
        return;
    const std::optional<QString> refusal = validateWizardStep(m_step, m_answers);
    showError(refusal.value_or(QString()));
    if (refusal)
        return;
    if (m_step < wizard::configurationStep) {
        const int left = m_step;
        if (left == wizard::activityStep) {
            refreshRecommendedModules(m_answers, m_context.moduleRegistry());
            m_modulesStep->sync();
        }
        goTo(left + 1);
        return;
    }
    startSetup();
}

void OnboardingPage::previous()
{
    if (m_busy || m_step == wizard::companyStep)
        return;
    showError(QString());
    goTo(m_step - 1);
}

void OnboardingPage::goTo(int step)
{
    m_step = step;
    m_pane->setCurrentStep(step);
    m_counter->setText(::tr(QStringLiteral("Étape {a} sur {b}"),
                            { { QStringLiteral("a"), step + 1 }, { QStringLiteral("b"), wizard::stepCount } }));
    m_heading->setText(::tr(QString::fromUtf8(stepTitles[step].heading)));
    for (int index = 0; index < m_steps.size(); ++index)
        m_steps.at(index)->setVisible(index == step);
    if (step == wizard::activityStep)
        m_activityStep->sync();
    m_previous->setVisible(step > wizard::companyStep);
    m_next->setText(step == wizard::configurationStep ? ::tr(QStringLiteral("Créer mon entreprise"))
                                                      : ::tr(QStringLiteral("Suivant")));
    m_scroll->verticalScrollBar()->setValue(0);
    focusStep();
}

void OnboardingPage::focusStep()
{
    // The focus goes to the step's first field: its focus proxy, else the first control in the
    // focus chain that takes Tab (an activity card, a module's chip).
    QWidget* shown = m_steps.at(m_step);
    if (shown->focusProxy()) {
        shown->setFocus();
        return;
    }
    for (QWidget* next = shown->nextInFocusChain(); next && next != shown; next = next->nextInFocusChain()) {
        if (shown->isAncestorOf(next) && next->isVisibleTo(shown) && next->isEnabled()
            && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void OnboardingPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget hidden when the first step was set up took no focus then.
    focusStep();
}

void OnboardingPage::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    if (enter && button && isAncestorOf(button) && button->isEnabled()) {
        event->accept();
        // A choice already made (the activity card just clicked) is not made again: Enter goes
        // on, as "Suivant" would; Space still toggles it.
        if (button->isCheckable() && button->isChecked() && m_next->isEnabled())
            m_next->click();
        else
            button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingPage::startSetup()
{
    setBusy(true);
    const SetupRequest request = toSetupRequest(m_answers);
    SetupService& service = m_context.service<SetupService>();
    // Hashing the password at cost 12 takes a noticeable moment: the set-up runs on a worker
    // thread so that the screen keeps drawing. The data layer serialises its statements, so the
    // service may be used from there.
    runInBackground(
        this, [&service, request] { return service.setup(request); },
        [this](const QString& userId) { finishSetup(userId); },
        [this](const QString& failure) {
            // Nothing was written (the set-up rolls back); the user may correct and retry.
            showError(failure);
            setBusy(false);
        });
}

void OnboardingPage::finishSetup(const QString& userId)
{
    // The installation exists from here on: whatever happens to the sign-in, the computer is
    // configured, or the wizard would offer a set-up that can only be refused. Without a session
    // the router sends the administrator to the login screen instead of the dashboard.
    try {
        m_context.sessionNotifier().openFor(userId);
    } catch (...) {
        qWarning().noquote() << "Signing the new administrator in failed:" << failureText(std::current_exception());
    }
    const QPointer<OnboardingPage> alive(this);
    m_context.configured().markConfigured();
    // The router may have removed the page in reaction.
    if (alive)
        setBusy(false);
}

void OnboardingPage::joinExisting()
{
    if (m_busy)
        return;
    if (!showJoinAccountDialog(m_context.service<SyncService>(), this))
        return;
    m_context.configured().markConfigured();
}

void OnboardingPage::setBusy(bool busy)
{
    m_busy = busy;
    if (m_joinButton)
        m_joinButton->setEnabled(!busy);
    m_previous->setEnabled(!busy);
    m_next->setEnabled(!busy);
    m_progress->setVisible(busy);
    emit busyChanged(busy);
}

void OnboardingPage::showError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    m_errorMark->setVisible(!message.isEmpty());
}

bool OnboardingPage::eventFilter(QObject* watched, QEvent* event)
{
    // The step column keeps a readable width, centred in whatever the steps pane leaves; the
    // foot bar's buttons line up with its right edge.
    // It is centred in the whole scroll area, so that a step long enough to need the scroll bar
    // does not shift it sideways: the bar takes its width from the right margin only.
    if (watched == m_content && event->type() == QEvent::Resize) {
        const int side = std::max(sideMargin, (m_scroll->width() - columnWidth) / 2);
        const int bar = std::max(0, m_scroll->width() - m_content->width());
        m_contentLayout->setContentsMargins(side, 40, std::max(0, side - bar), 32);
        m_footRow->setContentsMargins(side, 14, side, 14);
    }
    return QWidget::eventFilter(watched, event);
}
