/*
 * Tests at each call that the Documents folder exists, since the reported location may name one
 * never created.
 */
#include "shared/widgets/chooser_folder.h"

#include <QDir>
#include <QStandardPaths>

QString chooserStartPath(const QString& fileName)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}
