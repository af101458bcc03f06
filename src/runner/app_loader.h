#pragma once

#include "app/app_entry.h"

#include <QString>

// Finds the application library in a data folder (the one beside the executable) and resolves
// its entry point. The library stays loaded for the rest of the process.
class AppLoader final
{
public:
    // Returns the entry point, or nullptr with errorText() telling why.
    OstrelCreateRootView load(const QString& folder = dataFolder());

    const QString& errorText() const { return m_errorText; }

    static QString dataFolder();

private:
    QString m_errorText;
};
