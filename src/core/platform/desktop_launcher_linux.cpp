// Revealing a file on Linux: the file manager's ShowItems call of the freedesktop interface on
// the session bus, with the folder opened instead when no file manager answers (no session bus,
// no such service, an error reply or no reply within a few seconds).

#include "core/platform/desktop_launcher.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>

bool DesktopLauncher::showInFileManager(const QString& filePath)
{
    const QFileInfo file(filePath);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("/org/freedesktop/FileManager1"),
                                                           QStringLiteral("org.freedesktop.FileManager1"),
                                                           QStringLiteral("ShowItems"));
        call << QStringList { QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) } << QString();
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return true;
    }
    return open(QUrl::fromLocalFile(file.absolutePath()));
}
