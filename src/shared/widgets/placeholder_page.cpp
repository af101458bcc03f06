/*
 * Stacks a translated title and a fixed notice in the middle of the page, and keeps the screen
 * name and arguments for the accessors without displaying them.
 */
#include "shared/widgets/placeholder_page.h"

#include "core/i18n/translation.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(QString screenName, std::vector<Argument> arguments, const QString& label, QWidget* parent)
    : QWidget(parent)
    , m_screenName(std::move(screenName))
    , m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("PlaceholderPage"));
    // ::tr is the application's translation; QObject::tr would hide it inside a widget.
    auto* title = new QLabel(label.isEmpty() ? QString() : ::tr(label), this);
    title->setObjectName(QStringLiteral("placeholderTitle"));
    title->setProperty("role", "title");
    title->setAlignment(Qt::AlignCenter);
    // A hidden widget takes no room in the layout, so with an empty label the notice alone is
    // centred between the two stretches.
    title->setVisible(!label.isEmpty());
    auto* notice = new QLabel(::tr(QStringLiteral("Écran en préparation.")), this);
    notice->setObjectName(QStringLiteral("placeholderNotice"));
    notice->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(title);
    layout->addWidget(notice);
    layout->addStretch(1);
}
