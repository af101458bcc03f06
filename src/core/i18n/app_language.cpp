#include "core/i18n/app_language.h"

#include <atomic>

namespace {

// Atomic because worker threads (report building, exports) word texts while the settings screen
// may switch the language.
std::atomic<AppLanguage> currentLanguage{AppLanguage::fr};

} // namespace

AppLanguage I18n::current()
{
    return currentLanguage.load(std::memory_order_relaxed);
}

void I18n::setCurrent(AppLanguage language)
{
    currentLanguage.store(language, std::memory_order_relaxed);
}
