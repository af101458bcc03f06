/*
 * Shows a record's attachments by rebuilding the whole set of thumbnails when the watched query
 * reports new results. The constructor builds the header, the message and the flow area, starts
 * the watch and calls rebuild once; after that resultsChanged drives it. Adding and removing go
 * through the service and do not touch the thumbnails: the changed list comes back through the
 * watch. The session is asked for again at the moment of use, since it may have changed while a
 * picker or a confirmation was open.
 */
#include "shared/widgets/attachments_panel.h"

#include "core/attachments/attachment_service.h"
#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/attachment_thumbnail.h"
#include "shared/widgets/attachment_viewer.h"
#include "shared/widgets/chooser_folder.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/run_guarded.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

QStringList pickFiles(QWidget* parent)
{
    return QFileDialog::getOpenFileNames(parent, QString(), chooserStartPath(),
                                         ::tr(QStringLiteral("Photos et PDF")) + QStringLiteral(" (*.jpg *.jpeg *.png *.pdf)"));
}

// Rethrowing is the way to reach the exception held in an exception_ptr. The pointer must not be
// null: the callers pass current_exception() from inside a catch block.
QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return ::tr(QStringLiteral("exception inconnue"));
    }
}

} // namespace

AttachmentsPanel::AttachmentsPanel(AttachmentsPanelFields fields, AttachmentService& service, SessionSource session,
                                   QWidget* parent)
    : QWidget(parent)
    , m_fields(std::move(fields))
    , m_service(service)
    , m_session(std::move(session))
    , m_picker(pickFiles)
    , m_opener([](const Attachment& attachment) { openAttachmentWithSystem(attachment); })
    , m_add(new QPushButton(m_fields.addLabel, this))
    , m_message(new QLabel(this))
    , m_thumbnails(new QWidget(this))
{
    setObjectName(QStringLiteral("attachmentsPanel"));
    const AppTheme theme = AppTheme::light();

    auto* clip = new QLabel(this);
    clip->setPixmap(appIcon(AppIconKind::attachFile, theme.secondaryText()).pixmap(QSize(20, 20), devicePixelRatioF()));
    auto* title = new QLabel(m_fields.title, this);
    title->setObjectName(QStringLiteral("attachmentsTitle"));
    title->setProperty("role", "heading");

    m_add->setObjectName(QStringLiteral("addAttachments"));
    m_add->setProperty("variant", "text");
    m_add->setIcon(appIcon(AppIconKind::addPhoto, theme.primary()));
    m_add->setIconSize(QSize(18, 18));
    connect(m_add, &QPushButton::clicked, this, &AttachmentsPanel::addFiles);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(clip);
    header->addWidget(title, 1);
    header->addWidget(m_add);

    m_message->setObjectName(QStringLiteral("attachmentsMessage"));
    m_message->setProperty("role", "secondary");
    m_message->setWordWrap(true);
    // An exception's text is shown literally, even when it looks like markup.
    m_message->setTextFormat(Qt::PlainText);

    // The layout installs itself on m_thumbnails, where rebuild reaches it through layout(). The
    // size policy declares that the height follows the width, since a narrower panel wraps into
    // more rows.
    new FlowLayout(m_thumbnails, 10);
    QSizePolicy flowPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    flowPolicy.setHeightForWidth(true);
    m_thumbnails->setSizePolicy(flowPolicy);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(m_message);
    layout->addWidget(m_thumbnails);

    // When the watch cannot be started, m_watch stays null, and rebuild then keeps this error text
    // on screen instead of replacing it.
    try {
        m_watch = m_service.watch(m_fields.entityType, m_fields.entityId, this);
        connect(m_watch, &WatchedQuery::resultsChanged, this, &AttachmentsPanel::rebuild);
    } catch (...) {
        m_message->setText(::tr(QStringLiteral("Erreur : {a}")).replace(QStringLiteral("{a}"),
                                                                        failureText(std::current_exception())));
    }
    rebuild();
}

// A missing session source, a missing session and a missing permission all give false, which hides
// the add button and creates the thumbnails as not removable.
bool AttachmentsPanel::canEdit() const
{
    const AppSession* session = m_session ? m_session() : nullptr;
    return session && session->can(m_fields.permission);
}

// Reads the list from the widget tree, so a thumbnail counts for as long as m_thumbnails is its
// parent.
QList<AttachmentThumbnail*> AttachmentsPanel::thumbnails() const
{
    return m_thumbnails->findChildren<AttachmentThumbnail*>(Qt::FindDirectChildrenOnly);
}

void AttachmentsPanel::rebuild()
{
    const bool editable = canEdit();
    m_add->setVisible(editable);

    // Old thumbnails go later: this can run from a thumbnail's own click.
    for (AttachmentThumbnail* thumbnail : thumbnails()) {
        m_thumbnails->layout()->removeWidget(thumbnail);
        thumbnail->hide();
        // Leaving the parent at once takes it out of thumbnails(); with deleteLater alone it would
        // stay listed until the event loop deletes it.
        thumbnail->setParent(nullptr);
        thumbnail->deleteLater();
    }
    if (!m_watch) {
        m_message->show();
        return;
    }

    std::vector<Attachment> rows;
    // The old thumbnails are already gone here, so a failed read leaves the error text alone in
    // the panel.
    try {
        rows = AttachmentService::rowsOf(*m_watch);
    } catch (...) {
        m_message->setText(::tr(QStringLiteral("Erreur : {a}")).replace(QStringLiteral("{a}"),
                                                                        failureText(std::current_exception())));
        m_message->show();
        return;
    }

    if (rows.empty()) {
        m_message->setText(m_fields.emptyText);
        m_message->show();
        return;
    }
    m_message->hide();
    // The rows are local to this call, so they are moved into the thumbnails, which keep the order
    // of the query.
    for (Attachment& row : rows) {
        auto* thumbnail = new AttachmentThumbnail(std::move(row), m_fields.thumbnailSize, editable, m_thumbnails);
        connect(thumbnail, &AttachmentThumbnail::activated, this, &AttachmentsPanel::openAttachment);
        connect(thumbnail, &AttachmentThumbnail::removeRequested, this, &AttachmentsPanel::removeAttachment);
        m_thumbnails->layout()->addWidget(thumbnail);
        // A child created under a parent that is already visible stays hidden until it is shown.
        thumbnail->show();
    }
}

void AttachmentsPanel::addFiles()
{
    const QStringList paths = m_picker ? m_picker(this) : QStringList();
    // Covers the panel being deleted while a file is being added: the next turn then stops before
    // touching a member.
    const QPointer<AttachmentsPanel> self(this);
    for (const QString& path : paths) {
        if (!self)
            return;
        // Fetched again for each file, so the end of the session midway stops the remaining ones.
        const AppSession* session = m_session ? m_session() : nullptr;
        if (!session)
            return;
        // The service reads the file itself, after checking its size on disk.
        runGuarded(this, [&] {
            m_service.addFile(*session, path, m_fields.entityId, m_fields.entityType, m_fields.permission);
        });
    }
}

void AttachmentsPanel::removeAttachment(const Attachment& attachment)
{
    // Copied before the dialog opens: the reference may belong to a thumbnail that a rebuild
    // deletes while the user decides. The file name is read before the wait too, as part of the
    // question.
    const QString id = attachment.id;
    const QPointer<AttachmentsPanel> self(this);
    const bool confirmed = confirm(this, QStringLiteral("Retirer le fichier"),
                                   ::tr(QStringLiteral("Retirer « {a} » ? Il reste conservé dans l'historique."))
                                       .replace(QStringLiteral("{a}"), attachment.fileName),
                                   QStringLiteral("Retirer"));
    // The panel may be gone once the dialog returns, so self is tested before m_session and
    // m_service are used.
    if (!confirmed || !self)
        return;
    const AppSession* session = m_session ? m_session() : nullptr;
    if (!session)
        return;
    runGuarded(
        this, [&] { m_service.remove(*session, id, m_fields.permission); }, ::tr(QStringLiteral("Fichier retiré.")));
}

void AttachmentsPanel::openAttachment(const Attachment& attachment)
{
    // The type decides the route: image/png goes to the viewer, application/pdf to the opener. The
    // viewer takes its attachment by value, so it does not depend on the thumbnail that sent it
    // while exec() waits for it to close.
    if (attachment.mimeType.startsWith(QLatin1String("image/"))) {
        AttachmentViewer viewer(attachment, m_opener, window());
        viewer.exec();
        return;
    }
    if (m_opener)
        m_opener(attachment);
}
