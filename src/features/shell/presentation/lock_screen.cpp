/*
 * Shows a card centred on an opaque window and asks for the password. The submit of the field and
 * the unlock button both lead to unlock(), which hands the text to the check given by the caller
 * and then either emits unlocked or shows the error label. The screen neither closes itself nor
 * touches the session: its two signals leave that to the shell.
 */
#include "features/shell/presentation/lock_screen.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/ostrel_logo.h"
#include "shared/widgets/password_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

LockScreen::LockScreen(const QString& fullName, std::function<bool(const QString&)> check, QWidget* parent)
    : QWidget(parent), m_check(std::move(check))
{
    setObjectName(QStringLiteral("lockScreen"));
    // A window of its own on top of the modal stack: a dialog open in exec() keeps running
    // underneath, unreachable, and the password field still gets the keyboard.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // Set before the window is first shown, since a change of modality does not take effect on a
    // visible window.
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_NoMousePropagation);
    // Qt then does not clear the background first, so paintEvent has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("lockCard"));
    card->setAttribute(Qt::WA_StyledBackground);
    // With side margins of 32, 336 pixels remain for the content.
    card->setFixedWidth(400);
    const AppTheme::FrameColours colours = AppTheme::frame();
    card->setStyleSheet(QStringLiteral(
        "#lockCard { background: %1; border-radius: 16px; }"
        "#lockCard QLabel#title { font-size: 20px; font-weight: 700; color: %2; }"
        "#lockCard QLabel#userName { color: %3; }")
                            .arg(cssColor(AppTheme::light().surface()), cssColor(colours.title), cssColor(colours.text)));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(32, 28, 32, 24);
    column->setSpacing(12);
    column->addWidget(new OstrelLogo(64, AppTheme::brandBlack(), card), 0, Qt::AlignHCenter);
    auto* title = new QLabel(::tr(QStringLiteral("Session verrouillée")), card);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto* name = new QLabel(fullName, card);
    name->setObjectName(QStringLiteral("userName"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    // The submitted text is ignored here because unlock() reads the field itself.
    m_password = new PasswordField({.label = ::tr(QStringLiteral("Mot de passe")),
                                    .placeholder = {},
                                    .autofocus = true,
                                    .onSubmit = [this](const QString&) { unlock(); }},
                                   card);
    column->addWidget(m_password);
    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setProperty("role", "error");
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    auto* switchUser = new QPushButton(::tr(QStringLiteral("Changer d'utilisateur")), card);
    switchUser->setObjectName(QStringLiteral("switchUser"));
    switchUser->setProperty("variant", "text");
    auto* unlockButton = new QPushButton(::tr(QStringLiteral("Déverrouiller")), card);
    unlockButton->setObjectName(QStringLiteral("unlock"));
    unlockButton->setProperty("variant", "filled");
    unlockButton->setDefault(true);
    buttons->addWidget(switchUser);
    buttons->addStretch(1);
    buttons->addWidget(unlockButton);
    column->addLayout(buttons);
    connect(unlockButton, &QPushButton::clicked, this, &LockScreen::unlock);
    connect(switchUser, &QPushButton::clicked, this, &LockScreen::switchUserRequested);

    auto* outer = new QVBoxLayout(this);
    // Equal stretches above and below keep the card in the middle at any window height.
    outer->addStretch(1);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

QString LockScreen::errorText() const
{
    // isHidden() looks at the label's own flag, so the answer holds even when the window is not on
    // screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void LockScreen::unlock()
{
    bool matches = false;
    // An exception must not travel through Qt's event delivery, from which this slot is called.
    try {
        matches = m_check(m_password->text());
    } catch (...) {
        // The check itself failed (the user's row cannot be read): stay locked, say nothing.
        return;
    }
    if (matches) {
        // The shell's slot hides this window and schedules its deletion, so nothing is done after
        // the signal.
        emit unlocked();
        return;
    }
    // The typed text stays in the field, and the message stays up through further attempts.
    m_error->setText(::tr(QStringLiteral("Mot de passe incorrect.")));
    m_error->show();
}

void LockScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Opaque: not a trace of the page may show through.
    painter.fillRect(rect(), AppTheme::frame().lockVeil);
}
