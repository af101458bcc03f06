#pragma once

#include <QString>

#include "app/app_entry.h"

// Finds the application library in the data folder beside the executable and resolves its
// entry point. The library stays loaded for the rest of the process.
class AppLoader final
{
public:
    // Returns the entry point, or nullptr with errorText() telling why.
    OstrelCreateRootView load();

    const QString& errorText() const { return m_errorText; }

    static QString dataFolder();

private:
    QString m_errorText;
};
