// Entry point of the application library, resolved by the runner.

#include "app.h"
#include "app_entry.h"

#include <QStringList>
#include <QWidget>

extern "C" Q_DECL_EXPORT QWidget* ostrelCreateRootView(QWidget* window, const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return new OstrelApp(window);
}

// Keeps the exported symbol's type in step with the runner's contract.
[[maybe_unused]] static constexpr OstrelCreateRootView checkedSignature = &ostrelCreateRootView;
