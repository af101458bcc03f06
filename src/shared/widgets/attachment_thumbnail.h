#pragma once

// One attached file in the attachments panel: a square with rounded corners and a thin border
// showing the picture cropped to fill it, or for any other file a PDF icon above its name (at
// most two lines, cut with an ellipsis). Its tooltip is the file name. With the remove right, a
// small round button with a cross sits in its top-right corner.

#include "core/database/generated/attachment_tables.h"

#include <QImage>
#include <QWidget>

class QToolButton;

class AttachmentThumbnail final : public QWidget
{
    Q_OBJECT

public:
    AttachmentThumbnail(Attachment attachment, int size, bool removable, QWidget* parent = nullptr);

    const Attachment& attachment() const { return m_attachment; }
    bool isImage() const;
    // Null when the file cannot be removed here.
    QToolButton* removeButton() const { return m_remove; }

    // The file name cut to at most `lines` lines of `width` pixels, the last one ending with an
    // ellipsis when the name is longer.
    static QStringList nameLines(const QString& name, const QFont& font, int width, int lines);

signals:
    void activated(const Attachment& attachment);
    void removeRequested(const Attachment& attachment);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Attachment m_attachment;
    int m_size;
    QImage m_picture;
    QToolButton* m_remove = nullptr;
    bool m_hovered = false;
};
