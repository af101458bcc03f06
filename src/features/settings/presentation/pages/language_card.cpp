/*
 * Builds the card that shows and changes the interface language. The selector holds no state of
 * its own worth trusting: a click goes through choose to the LanguageNotifier, and showCurrent
 * then sets the selector from the notifier again. Positions in the selector are positions in
 * AppLanguages::all, which ties the two conversions together.
 */
#include "features/settings/presentation/pages/language_card.h"

#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The inverse of the lookup in choose. A language absent from the list would give the list's size,
// one past the last segment.
int indexOf(AppLanguage language)
{
    const auto& all = AppLanguages::all;
    return static_cast<int>(std::find(all.begin(), all.end(), language) - all.begin());
}

} // namespace

LanguageCard::LanguageCard(AppContext& context, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("languageCard"));
    setProperty("role", "card");

    // The two names stand as they are in both languages.
    QStringList names;
    // Names are added in the order of AppLanguages::all; another order here would make a click
    // choose the wrong language.
    for (AppLanguage language : AppLanguages::all)
        names << AppLanguages::displayName(language);
    m_selector = new SegmentedControl(names, indexOf(context.language().language()), this);
    m_selector->setObjectName(QStringLiteral("languageSelector"));

    auto* icon = new QLabel(this);
    // No translation drawing exists; the settings cog stands for the interface's set-up.
    icon->setPixmap(appIcon(AppIconKind::settings, AppTheme::light().primary()).pixmap(28, 28));
    auto* title = new QLabel(::tr(QStringLiteral("Langue")), this);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setProperty("role", "heading");
    auto* line = new QLabel(::tr(QStringLiteral("Interface, tickets et factures de ce poste.")),
                            this);
    line->setProperty("role", "secondary");
    line->setWordWrap(true);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(title);
    texts->addWidget(line);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppTheme::cardPadding());
    layout->setSpacing(14);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    layout->addWidget(m_selector, 0, Qt::AlignVCenter);

    connect(m_selector, &SegmentedControl::selectedChanged, this, &LanguageCard::choose);
    // Also covers a language changed elsewhere than on this card.
    connect(&context.language(), &LanguageNotifier::languageChanged, this, &LanguageCard::showCurrent);
}

void LanguageCard::choose(int index)
{
    const AppLanguage wanted = AppLanguages::all.at(static_cast<std::size_t>(index));
    // Choosing the current language again saves nothing.
    if (wanted != m_context.language().language())
        runGuarded(this, [&] { m_context.language().set(wanted); });
    // Runs after a failure too: the click has already moved the selector, and when the save failed
    // the notifier still holds the old language, so this moves the selector back.
    showCurrent();
}

void LanguageCard::showCurrent()
{
    m_selector->setSelected(indexOf(m_context.language().language()));
}
