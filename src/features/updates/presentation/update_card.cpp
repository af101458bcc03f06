/*
 * Mirrors the controller's update state in one line of text and one button, keeping no copy of
 * that state. The constructor builds the widgets, subscribes to stateChanged and draws once; from
 * then on the signal drives showState, which reads the state afresh. A press reads it again to
 * choose between opening the dialog and starting a check.
 */
#include "features/updates/presentation/update_card.h"

#include "features/updates/application/update_controller.h"
#include "features/updates/presentation/update_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// The context serves only to look up the controller and is not kept. The controller is held by
// reference, so it must outlive the card.
UpdateCard::UpdateCard(AppContext& context, QWidget* parent)
    : UpdateCard(context.service<UpdateController>(), parent)
{
}

UpdateCard::UpdateCard(UpdateController& controller, QWidget* parent)
    : QFrame(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("updateCard"));
    setProperty("role", "card");

    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon(AppIconKind::autorenew, AppTheme::light().primary()).pixmap(28, 28));
    auto* title = new QLabel(::tr(QStringLiteral("Mises à jour")), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setProperty("role", "heading");
    m_line = new QLabel(this);
    m_line->setObjectName(QStringLiteral("updateLine"));
    m_line->setProperty("role", "secondary");
    m_line->setWordWrap(true);
    // The line can show the state's message or a release's version. Plain text keeps any markup in
    // them literal, where QLabel's default would detect and render it.
    m_line->setTextFormat(Qt::PlainText);
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("updateButton"));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(m_line);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    layout->addWidget(m_button, 0, Qt::AlignVCenter);

    connect(m_button, &QPushButton::clicked, this, &UpdateCard::press);
    connect(&controller, &UpdateController::stateChanged, this, &UpdateCard::showState);
    // The signal reports only later changes, so this first call gives the line and the button
    // their text. Both widgets must exist by now.
    showState();
}

void UpdateCard::showState()
{
    const UpdateState& state = m_controller.state();
    const QString version = m_controller.version();
    if (state.release)
        m_line->setText(::tr(QStringLiteral("Nouvelle version {a} disponible."),
                             { { QStringLiteral("a"), state.release->version } }));
    else if (state.message)
        m_line->setText(*state.message);
    else
        m_line->setText(::tr(QStringLiteral("Version installée : {a}. OStrel vérifie chaque jour."),
                             { { QStringLiteral("a"), version } }));

    // A known release wins over a running check: with both set, the button reads "Installer" and
    // stays enabled.
    if (state.release) {
        m_button->setText(::tr(QStringLiteral("Installer")));
        m_button->setProperty("variant", "filled");
        m_button->setEnabled(true);
    } else {
        m_button->setText(state.checking ? ::tr(QStringLiteral("Vérification…")) : ::tr(QStringLiteral("Rechercher")));
        // An invalid QVariant removes the dynamic property, so a button that was "filled" loses
        // its variant once the release is gone.
        m_button->setProperty("variant", QVariant());
        m_button->setEnabled(!state.checking);
    }
    // The variant is read by the style sheet when the button is polished.
    m_button->style()->unpolish(m_button);
    m_button->style()->polish(m_button);
}

void UpdateCard::press()
{
    if (m_controller.state().release)
        showUpdateDialog(m_controller, this);
    else
        m_controller.check(false);
}
