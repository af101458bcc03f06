/*
 * Stacks a logo, a greeting and a hint in one centred column, all built in the constructor and
 * owned by the page, with no state kept afterwards.
 */
#include "features/shell/presentation/welcome_page.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/ostrel_logo.h"

#include <QLabel>
#include <QVBoxLayout>

WelcomePage::WelcomePage(const QString& fullName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("welcomePage"));
    auto* layout = new QVBoxLayout(this);
    // With the stretch of 2 at the end, the spare height is split one to two: of 300 spare pixels,
    // 100 go above the logo and 200 below the hint.
    layout->addStretch(1);
    layout->addWidget(new OstrelLogo(96, AppTheme::brandBlack(), this), 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto* title = new QLabel(::tr(QStringLiteral("Bienvenue {a}"), {{QStringLiteral("a"), fullName}}), this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 24px; font-weight: 700;"));
    layout->addWidget(title);
    auto* hint = new QLabel(::tr(QStringLiteral("Choisissez une rubrique dans le menu.")), this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    layout->addStretch(2);
}
