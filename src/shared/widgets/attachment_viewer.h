#pragma once

// The viewer of an attached picture: a header with the file name, the creation time and the size
// in Ko, an open button (the system's program) and a close button; under it the picture, fitted
// whole at first, which the user can zoom with the wheel and pan by dragging.

#include "core/database/generated/attachment_tables.h"
#include "shared/widgets/attachment_opener.h"

#include <QDialog>

class QLabel;

// "dd/MM/yyyy HH:mm — n Ko" in the interface language's locale, n being the size in kibibytes
// rounded up (1 025 bytes are 2 Ko).
QString attachmentSubtitle(const QDateTime& createdAt, qint64 sizeBytes);

class AttachmentViewer final : public QDialog
{
    Q_OBJECT

public:
    AttachmentViewer(Attachment attachment, AttachmentOpener opener, QWidget* parent = nullptr);

    const Attachment& attachment() const { return m_attachment; }
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    Attachment m_attachment;
    AttachmentOpener m_opener;
    QLabel* m_subtitle;
};
