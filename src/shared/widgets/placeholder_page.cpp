#include "shared/widgets/placeholder_page.h"

#include "core/i18n/translation.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(QString screenName, std::vector<Argument> arguments, QWidget* parent)
    : QWidget(parent)
    , m_screenName(std::move(screenName))
    , m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("PlaceholderPage"));

    auto* title = new QLabel(m_screenName, this);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setProperty("role", "title");
    title->setAlignment(Qt::AlignCenter);

    // ::tr is the application's translation; QObject::tr would hide it inside a widget.
    auto* notice = new QLabel(::tr(QStringLiteral("Écran en préparation.")), this);
    notice->setAlignment(Qt::AlignCenter);

    std::vector<QLabel*> argumentLines;
    for (const auto& [name, value] : m_arguments) {
        // A name and a raw value: identifiers and codes, shown as they are.
        auto* line = new QLabel(name + QStringLiteral(" : ") + value.value_or(::tr(QStringLiteral("(aucun)"))), this);
        line->setAlignment(Qt::AlignCenter);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        argumentLines.push_back(line);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(notice);
    for (QLabel* line : argumentLines)
        layout->addWidget(line);
    layout->addStretch(1);
}
