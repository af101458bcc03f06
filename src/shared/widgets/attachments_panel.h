#pragma once

// The attached photos and PDF files of one record (a work order, a prescription), as thumbnails
// in a row that wraps, under a header with the title and, for a user holding the panel's
// permission, an add button. A picture opens in the viewer, any other file with the system's
// program; with the permission, each thumbnail has a remove button.
//
// The panel keeps no state of its own: it follows the record's watched list (re-read after every
// committed change of the attachments table) and asks the session for the right each time it
// redraws. Files are added through AttachmentService::addFile, which checks the size on disk
// before reading anything, one after the other; each refusal shows its own error notice and the
// next file is tried.

#include "core/database/generated/attachment_tables.h"
#include "shared/widgets/attachment_opener.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class AttachmentService;
class AttachmentThumbnail;
class QLabel;
class QPushButton;
class WatchedQuery;
struct AppSession;

struct AttachmentsPanelFields {
    // As stored in the attachment rows, for instance "work_order".
    QString entityType;
    QString entityId;
    // Needed to add and to remove files here, for instance "workshop.create".
    QString permission;
    // Shown as given: the caller translates the title, and may or may not translate the other two.
    QString title;
    QString addLabel;
    QString emptyText;
    int thumbnailSize = 84;
};

class AttachmentsPanel final : public QWidget
{
    Q_OBJECT

public:
    // The signed-in session of the moment, or null.
    using SessionSource = std::function<const AppSession*()>;
    // The files chosen to add, or none when the choice is cancelled.
    using FilePicker = std::function<QStringList(QWidget* parent)>;

    AttachmentsPanel(AttachmentsPanelFields fields, AttachmentService& service, SessionSource session,
                     QWidget* parent = nullptr);

    // By default the system's picker for several files, filtered to "Photos et PDF".
    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }
    // By default openAttachmentWithSystem.
    void setAttachmentOpener(AttachmentOpener opener) { m_opener = std::move(opener); }

    // The add button's flow: picks files and adds each in turn.
    void addFiles();
    // Asks for confirmation, then removes the file.
    void removeAttachment(const Attachment& attachment);
    // Opens a picture in the viewer and any other file with the system's program.
    void openAttachment(const Attachment& attachment);

    QPushButton* addButton() const { return m_add; }
    QList<AttachmentThumbnail*> thumbnails() const;
    // The empty text, or the failure of the list, when shown; else hidden.
    QLabel* messageLabel() const { return m_message; }

private:
    void rebuild();
    bool canEdit() const;

    AttachmentsPanelFields m_fields;
    AttachmentService& m_service;
    SessionSource m_session;
    FilePicker m_picker;
    AttachmentOpener m_opener;
    WatchedQuery* m_watch = nullptr;
    QPushButton* m_add;
    QLabel* m_message;
    QWidget* m_thumbnails;
};
