/*
 * Keeps at most one Qt translator installed through this code: each accepted call removes the
 * previous one, then loads the French qtbase texts unless English is wanted.
 */
#include "core/i18n/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QThread>
#include <QTranslator>

namespace {

// The translator is a child of the application, so this pointer turns null if the application
// deletes it first, and no later call deletes it twice.
QPointer<QTranslator> installed;

} // namespace

QString qtTranslationsFolder()
{
    const QString own = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The folder counts only when it holds the French file; its mere existence is not enough.
    if (QDir(own).exists(QStringLiteral("qtbase_fr.qm")))
        return own;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
}

bool applyQtLanguage(AppLanguage language)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return false;
    // Read from I18n rather than from `language`, so I18n must already hold the new language; it
    // also applies when the load below fails.
    QLocale::setDefault(QLocale(I18n::localeName()));
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed.data();
    }
    if (language == AppLanguage::en)
        return false;
    auto* translator = new QTranslator(application);
    if (!translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                          qtTranslationsFolder())) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
