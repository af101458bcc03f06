/*
 * Lays out a dialog around one attached picture: the constructor does all the building, and two
 * button connections do the rest. The dialog holds its own Attachment and hands it to the opener
 * when the open button is clicked, while the close button accepts the dialog. The picture is
 * decoded from the attachment's bytes in memory, so no file is read here.
 */
#include "shared/widgets/attachment_viewer.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/zoomable_image_view.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

QString attachmentSubtitle(const QDateTime& createdAt, qint64 sizeBytes)
{
    const QLocale locale(I18n::current() == AppLanguage::en ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    // The remainder decides the rounding, so nothing is added to sizeBytes before the division:
    // 2048 bytes give 2 + 0 = 2, 2049 give 2 + 1 = 3, and 0 gives 0.
    const qint64 kibibytes = sizeBytes / 1024 + (sizeBytes % 1024 != 0 ? 1 : 0);
    return ::tr(QStringLiteral("{a} — {b} Ko"))
        .replace(QStringLiteral("{a}"), locale.toString(createdAt, QStringLiteral("dd/MM/yyyy HH:mm")))
        .replace(QStringLiteral("{b}"), QString::number(kibibytes));
}

// The subtitle is built from m_attachment because the parameter has been moved from by then; this
// relies on m_attachment being declared before m_subtitle.
AttachmentViewer::AttachmentViewer(Attachment attachment, AttachmentOpener opener, QWidget* parent)
    : QDialog(parent)
    , m_attachment(std::move(attachment))
    , m_opener(std::move(opener))
    , m_subtitle(new QLabel(attachmentSubtitle(m_attachment.createdAt, m_attachment.sizeBytes), this))
{
    setObjectName(QStringLiteral("attachmentViewer"));
    setWindowTitle(m_attachment.fileName);
    const AppTheme theme = AppTheme::light();

    auto* name = new ElidedLabel(m_attachment.fileName, this);
    name->setObjectName(QStringLiteral("viewerFileName"));
    name->setProperty("role", "heading");
    m_subtitle->setObjectName(QStringLiteral("viewerSubtitle"));
    m_subtitle->setProperty("role", "secondary");

    const auto headerButton = [this, &theme](AppIconKind icon, const QString& tip, const QString& objectName) {
        auto* button = new QToolButton(this);
        button->setObjectName(objectName);
        button->setIcon(appIcon(icon, theme.onSurface()));
        button->setIconSize(QSize(20, 20));
        button->setToolTip(tip);
        return button;
    };
    QToolButton* open = headerButton(AppIconKind::openInNew, ::tr(QStringLiteral("Ouvrir")), QStringLiteral("viewerOpen"));
    QToolButton* close = headerButton(AppIconKind::close, ::tr(QStringLiteral("Fermer")), QStringLiteral("viewerClose"));
    connect(open, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without an opener the click is ignored.
        if (m_opener)
            m_opener(m_attachment);
    });
    connect(close, &QToolButton::clicked, this, &QDialog::accept);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(name);
    titles->addWidget(m_subtitle);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(20, 14, 12, 14);
    header->setSpacing(4);
    header->addLayout(titles, 1);
    header->addWidget(open);
    header->addWidget(close);

    QBuffer buffer;
    buffer.setData(m_attachment.data);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture's metadata, so a photo taken sideways shows
    // upright. Data that cannot be decoded makes read() return a null image.
    reader.setAutoTransform(true);
    auto* picture = new ZoomableImageView(reader.read(), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(picture, 1);

    // At most four fifths of the available screen each way: 1024 × 768 gives 819 × 614, while a
    // large screen gives 960 × 720.
    const QRect available = (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
    resize(std::min(960, available.width() * 4 / 5), std::min(720, available.height() * 4 / 5));
}
