/*
 * Combines a line edit, an eye action inside it and an optional label above. Changes of visibility
 * go through setRevealed, whether from the constructor, the eye or a caller, so the flag, echo
 * mode, input hints, icon and tooltip stay in step.
 */
#include "shared/widgets/password_field.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

PasswordField::PasswordField(PasswordFieldOptions options, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_edit(new QLineEdit(this))
    , m_reveal(new QAction(this))
{
    setObjectName(QStringLiteral("passwordField"));
    m_edit->setObjectName(QStringLiteral("passwordEdit"));
    m_edit->setPlaceholderText(m_options.placeholder);
    m_reveal->setObjectName(QStringLiteral("passwordReveal"));
    m_edit->addAction(m_reveal, QLineEdit::TrailingPosition);
    // The line edit's own button for the action takes no focus already; made explicit, since
    // Tab must go from the field to the next one.
    for (QToolButton* button : m_edit->findChildren<QToolButton*>())
        button->setFocusPolicy(Qt::NoFocus);
    // The flag is read at the moment of the click, so the eye also toggles correctly after a
    // caller has used setRevealed.
    connect(m_reveal, &QAction::triggered, this, [this] { setRevealed(!m_revealed); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        // Calling an empty std::function throws, so Enter does nothing when no action was given.
        if (m_options.onSubmit)
            m_options.onSubmit(m_edit->text());
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (!m_options.label.isEmpty()) {
        auto* label = new QLabel(m_options.label, this);
        label->setObjectName(QStringLiteral("passwordLabel"));
        label->setProperty("role", "fieldLabel");
        // The buddy lets a mnemonic in the label's text move the focus to the field.
        label->setBuddy(m_edit);
        layout->addWidget(label);
    }
    layout->addWidget(m_edit);
    // Giving the focus to the whole widget puts the cursor in the line edit.
    setFocusProxy(m_edit);
    // Needs both the edit and the action to exist; it also gives the eye its first icon and
    // tooltip.
    setRevealed(false);
}

QString PasswordField::text() const { return m_edit->text(); }

void PasswordField::setText(const QString& text) { m_edit->setText(text); }

void PasswordField::setRevealed(bool revealed)
{
    m_revealed = revealed;
    m_edit->setEchoMode(revealed ? QLineEdit::Normal : QLineEdit::Password);
    // Hidden text is sensitive: no prediction, no correction, no upper-casing by the input method.
    const Qt::InputMethodHints quiet = Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData;
    // Must follow setEchoMode, which rewrites these hints itself: a switch to Normal would
    // otherwise clear the quiet ones. ImhHiddenText is added only while the characters are masked.
    m_edit->setInputMethodHints(revealed ? quiet : quiet | Qt::ImhHiddenText);
    const QColor iconColor = AppTheme::light().secondaryText();
    // The icon and tooltip tell what a click will do, not the present state.
    m_reveal->setIcon(appIcon(revealed ? AppIconKind::visibilityOff : AppIconKind::visibility, iconColor));
    m_reveal->setToolTip(revealed ? ::tr(QStringLiteral("Masquer le mot de passe"))
                                  : ::tr(QStringLiteral("Afficher le mot de passe")));
}

void PasswordField::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes again each time the widget is hidden and reshown; the flag keeps later
    // ones from pulling the focus away from another field.
    if (m_options.autofocus && !m_focusTaken) {
        m_focusTaken = true;
        m_edit->setFocus(Qt::OtherFocusReason);
    }
}
