/*
 * Builds the whole dialog in its constructor and shows it through showAboutOstrel, which keeps it
 * on the stack for the length of the call. The labels, the button and the layout are children of
 * the dialog and are destroyed with it. Fixed texts go through the global ::tr rather than
 * QObject::tr, while the version and the maker's name come from AppInfo as they are.
 */
#include "shared/widgets/about_box.h"

#include "core/i18n/translation.h"
#include "shared/widgets/ostrel_wordmark.h"
#include "core/constants/app_info.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AboutOstrelDialog::AboutOstrelDialog(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("aboutOstrel"));
    setWindowTitle(::tr(QStringLiteral("OStrel")));
    setModal(true);

    auto* wordmark = new OstrelWordmark(40, std::nullopt, this);

    // The text is translated with its placeholder and filled in afterwards, so the translation key
    // stays the same for every version.
    auto* version = new QLabel(::tr(QStringLiteral("Version {a}")).replace(QStringLiteral("{a}"), AppInfo::version()), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setProperty("role", "secondary");

    auto* tagline = new QLabel(::tr(QStringLiteral("Le logiciel universel de gestion d'entreprise.")), this);
    tagline->setWordWrap(true);
    tagline->setAlignment(Qt::AlignCenter);

    auto* developedBy = new QLabel(::tr(QStringLiteral("Développé par")), this);
    developedBy->setProperty("role", "secondary");
    auto* maker = new QLabel(AppInfo::maker(), this);
    maker->setObjectName(QStringLiteral("aboutMaker"));
    QFont bold = maker->font();
    bold.setBold(true);
    maker->setFont(bold);

    auto* close = new QPushButton(::tr(QStringLiteral("Fermer")), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty("variant", "filled");
    // Enter presses this button too, and its click ends exec() through accept().
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 32, 40, 24);
    layout->setSpacing(6);
    layout->addWidget(wordmark, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(version, 0, Qt::AlignHCenter);
    layout->addWidget(tagline);
    layout->addSpacing(18);
    layout->addWidget(developedBy, 0, Qt::AlignHCenter);
    layout->addWidget(maker, 0, Qt::AlignHCenter);
    layout->addSpacing(22);
    layout->addWidget(close, 0, Qt::AlignRight);
    setMinimumWidth(380);
}

void showAboutOstrel(QWidget* place)
{
    // With a null `place` the dialog simply has no parent; exec() then runs its own event loop
    // until the dialog closes.
    AboutOstrelDialog dialog(place ? place->window() : nullptr);
    dialog.exec();
}
