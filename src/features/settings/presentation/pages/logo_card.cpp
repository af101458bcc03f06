/*
 * Shows the stored logo and lets a user with the right permission replace or remove it. Both
 * actions go through BrandingService inside runGuarded and leave the widgets alone; the watched
 * query then reports the new rows and showLogo redraws the preview and the buttons from them. The
 * picture on screen therefore follows what is stored, whichever screen or action changed it.
 */
#include "features/settings/presentation/pages/logo_card.h"

#include "features/settings/data/branding_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/chooser_folder.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/run_guarded.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Serves both as the fixed size of the label and as the base of the scaling in showLogo, so the
// two stay in step.
constexpr QSize previewSize(160, 96);

} // namespace

LogoCard::LogoCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_preview(new QLabel(this))
{
    setObjectName(QStringLiteral("logoCard"));
    setProperty("role", "card");
    const AppTheme theme = AppTheme::light();

    m_preview->setObjectName(QStringLiteral("logoPreview"));
    m_preview->setFixedSize(previewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setStyleSheet(QStringLiteral("background: #FFFFFF; border: 1px solid %1; border-radius: 8px;")
                                 .arg(cssColor(theme.outlineVariant())));

    auto* title = new QLabel(::tr(QStringLiteral("Logo de l'entreprise")), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setProperty("role", "heading");
    auto* help = new QLabel(::tr(QStringLiteral("Repris en tête de tous les documents PDF (rapports, devis, factures…). "
                                                "Image PNG ou JPEG de 1 Mo au plus, de préférence sur fond blanc ou "
                                                "transparent.")),
                            this);
    help->setProperty("role", "secondary");
    help->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(help);

    const AppSession& session = context.requireSession();
    // The permission is read once, while the card is built. Without it both button pointers stay
    // null, which showLogo relies on.
    if (session.can(QStringLiteral("settings.update"))) {
        // Created without text, because showLogo picks the label according to whether a logo is
        // stored.
        m_import = new QPushButton(this);
        m_import->setObjectName(QStringLiteral("importLogoButton"));
        m_import->setProperty("variant", "tonal");
        m_remove = new QPushButton(::tr(QStringLiteral("Retirer")), this);
        m_remove->setObjectName(QStringLiteral("removeLogoButton"));
        connect(m_import, &QPushButton::clicked, this, &LogoCard::chooseAndImport);
        connect(m_remove, &QPushButton::clicked, this, &LogoCard::removeLogo);
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 6, 0, 0);
        buttons->setSpacing(8);
        buttons->addWidget(m_import);
        buttons->addWidget(m_remove);
        buttons->addStretch(1);
        texts->addLayout(buttons);
    }
    texts->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppTheme::cardPadding());
    layout->setSpacing(20);
    layout->addWidget(m_preview, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);

    // The query belongs to the card and is deleted with it. This comes after the buttons are made,
    // since showLogo sets their text and visibility.
    m_query = context.service<BrandingService>().watchLogo(this);
    connect(m_query, &WatchedQuery::resultsChanged, this, &LogoCard::showLogo);
    // Fills the card from what the query holds now, without waiting for the next change signal.
    showLogo();
}

void LogoCard::showLogo()
{
    m_logo = BrandingService::logoOf(*m_query);
    // Stays null when there is no logo or when Qt cannot decode the bytes; both cases show the
    // icon.
    QPixmap picture;
    if (m_logo)
        picture.loadFromData(*m_logo);
    if (!picture.isNull()) {
        // Leaves 6 pixels free on each side, so the picture fits in 148 × 84: a 400 × 100 logo is
        // scaled by 0.37 to 148 × 37. Smaller pictures are enlarged by the same rule.
        m_preview->setPixmap(picture.scaled(previewSize - QSize(12, 12), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        m_preview->setPixmap(appIcon(AppIconKind::addPhoto, AppTheme::light().secondaryText()).pixmap(36, 36));
    }
    // One test covers both buttons, as they are created together. They follow the stored bytes and
    // not the decoded picture, so a logo that cannot be drawn can still be replaced or removed.
    if (m_import) {
        m_import->setText(::tr(m_logo ? QStringLiteral("Remplacer") : QStringLiteral("Importer un logo")));
        m_remove->setVisible(m_logo.has_value());
    }
}

void LogoCard::chooseAndImport()
{
    // The dialog runs its own event loop, during which the card may be deleted; the guarded
    // pointer tells, before any member is touched again.
    QPointer<LogoCard> alive(this);
    const QString path = QFileDialog::getOpenFileName(window(), ::tr(QStringLiteral("Logo de l'entreprise")), chooserStartPath(),
                                                      ::tr(QStringLiteral("Images PNG ou JPEG")) +
                                                          QStringLiteral(" (*.png *.jpg *.jpeg)"));
    // The path is empty when the user cancels.
    if (path.isEmpty() || !alive)
        return;
    importFile(path);
}

void LogoCard::importFile(const QString& path)
{
    runGuarded(
        this,
        [&] {
            // Opened inside the guarded call, so that the exception for an unreadable file becomes
            // a notice like a refusal from setLogo.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw BusinessException(::tr(QStringLiteral("Impossible de lire le fichier {a}."),
                                             {{QStringLiteral("a"), path}}));
            const QByteArray bytes = file.readAll();
            // The session is asked for at the time of the action, not kept from construction.
            m_context.service<BrandingService>().setLogo(m_context.requireSession(), bytes);
        },
        ::tr(QStringLiteral("Logo enregistré.")));
}

void LogoCard::removeLogo()
{
    runGuarded(this, [&] { m_context.service<BrandingService>().removeLogo(m_context.requireSession()); },
               ::tr(QStringLiteral("Logo retiré.")));
}
