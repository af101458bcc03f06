#include "runner/app_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

QString AppLoader::dataFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

OstrelCreateRootView AppLoader::load(const QString& folder)
{
#ifdef Q_OS_WIN
    const QString fileName = QStringLiteral("app.dll");
#else
    const QString fileName = QStringLiteral("app.so");
#endif
    // Deliberately not deleted: unloading the library would pull the code from under its widgets.
    auto* library = new QLibrary(QDir(folder).filePath(fileName));
    if (!library->load()) {
        m_errorText = library->errorString();
        return nullptr;
    }
    auto entry = reinterpret_cast<OstrelCreateRootView>(library->resolve(ostrelCreateRootViewSymbol));
    // The loader's own text for a missing symbol may be nothing better than "Unknown error".
    if (!entry)
        m_errorText = QStringLiteral("%1 ne contient pas le point d'entrée %2")
                          .arg(QDir::toNativeSeparators(library->fileName()), QLatin1String(ostrelCreateRootViewSymbol));
    return entry;
}
