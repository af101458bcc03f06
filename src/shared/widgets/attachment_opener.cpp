#include "shared/widgets/attachment_opener.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

QString temporaryCopyName(const QString& storedName)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    // Both separators count, whatever the platform, before the forbidden characters go.
    QString name = storedName.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
    name.replace(forbidden, QStringLiteral("_"));
    name = name.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("fichier") : name;
}

bool openAttachmentWithSystem(const Attachment& attachment)
{
    // A folder of its own for each copy, kept after the run: the program that opens the file may
    // still read it once this one has moved on.
    QTemporaryDir folder(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                             .filePath(QStringLiteral("ostrel-XXXXXX")));
    if (!folder.isValid())
        return false;
    folder.setAutoRemove(false);
    QFile copy(folder.filePath(temporaryCopyName(attachment.fileName)));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(attachment.data) != attachment.data.size())
        return false;
    copy.close();
    return QDesktopServices::openUrl(QUrl::fromLocalFile(copy.fileName()));
}
