/*
 * Shows a ready-made recovery key and lets the user select or copy it. The label m_key is the
 * single holder of the text: the constructor fills it and copyKey reads it back, so the clipboard
 * gets the characters as displayed. Nothing is computed or stored here, and closing the dialog
 * carries no decision.
 */
#include "features/backup/presentation/recovery_key_dialog.h"

#include "features/backup/domain/backup_texts.h"

#include "core/i18n/translation.h"
#include "core/platform/host_platform.h"
#include "core/theme/app_theme.h"
#include "core/theme/fixed_pitch_font.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// "Consolas", else "Courier New", else the platform's fixed-pitch type; bold.
QFont keyFont()
{
    QFont font = fixedPitchFont({ QStringLiteral("Consolas"), QStringLiteral("Courier New") });
    font.setBold(true);
    // A pixel size doesn't follow the screen's dots per inch, in keeping with the dialog's width,
    // which is fixed in pixels too.
    font.setPixelSize(15);
    return font;
}

} // namespace

RecoveryKeyDialog::RecoveryKeyDialog(const QString& recoveryKey, QWidget* parent)
    : QDialog(parent)
    , m_key(new QLabel(recoveryKey))
    , m_copy(new QPushButton(::tr(QStringLiteral("Copier"))))
{
    setObjectName(QStringLiteral("recoveryKeyDialog"));
    setWindowTitle(::tr(QStringLiteral("Clé de secours de la base")));
    const AppTheme theme = AppTheme::light();

    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIconKind::lock, theme.primary()).pixmap(24, 24));
    auto* title = new QLabel(::tr(QStringLiteral("Clé de secours de la base")));
    title->setProperty("role", "title");
    auto* explanation = new QLabel(recoveryKeyExplanation(hostPlatformName()));
    explanation->setObjectName(QStringLiteral("recoveryKeyExplanation"));
    explanation->setWordWrap(true);
    m_key->setObjectName(QStringLiteral("recoveryKeyText"));
    m_key->setFont(keyFont());
    m_key->setAlignment(Qt::AlignCenter);
    // Sixteen groups of four with 15 dashes are 79 characters, too many for one line of this type
    // in a dialog 520 wide.
    m_key->setWordWrap(true);
    m_key->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_key->setContentsMargins(14, 12, 14, 12);
    // name() writes a colour as #rrggbb, a form the style sheet reads.
    m_key->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; color: %2; }")
                             .arg(theme.primaryContainer().name(), theme.onSurface().name()));
    auto* warning = new QLabel(::tr(QStringLiteral("Ne la communiquez à personne : elle donne accès à toutes les données.")));
    warning->setObjectName(QStringLiteral("recoveryKeyWarning"));
    warning->setWordWrap(true);
    // Changes one role in a copy of the palette, so the label keeps its other colours.
    QPalette warningColours = warning->palette();
    warningColours.setColor(QPalette::WindowText, theme.error());
    warning->setPalette(warningColours);
    m_copy->setObjectName(QStringLiteral("copyKeyButton"));
    m_copy->setIcon(appIcon(AppIconKind::clipboard, theme.primary()));
    auto* close = new QPushButton(::tr(QStringLiteral("Fermer")));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty("variant", "filled");

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(icon);
    // The stretch gives the title the spare width, which keeps the icon at the left beside it.
    titleRow->addWidget(title, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_copy);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(titleRow);
    layout->addWidget(explanation);
    layout->addWidget(m_key);
    layout->addWidget(warning);
    layout->addLayout(buttons);
    setFixedWidth(520);

    connect(m_copy, &QPushButton::clicked, this, &RecoveryKeyDialog::copyKey);
    // accept merely closes the dialog here, as there is nothing to confirm; copying leaves it
    // open.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void RecoveryKeyDialog::copyKey()
{
    // The dashes are copied along with the digits; the recovery page's own message calls them
    // optional, so the pasted text needs no editing.
    QApplication::clipboard()->setText(m_key->text());
    showNotice(this, ::tr(QStringLiteral("Clé copiée.")));
}
