/*
 * Stacks a failure label, an empty-list placeholder and a scrolling body, of which one is visible
 * at a time. The visible page is the only state: showFailure and showList switch it, and
 * failureMessage reads it back, so an old error text left in the label isn't reported once another
 * page shows.
 */
#include "features/supermarket/presentation/widgets/screen_states.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "shared/widgets/empty_state.h"

#include <QDate>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>

ScreenStates::ScreenStates(AppIconKind icon, const QString& empty, QWidget* body, QWidget* parent)
    : QStackedWidget(parent)
{
    m_failure = new QLabel(this);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(icon, empty, nullptr, this);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    m_list = scroll;
    // The first page added becomes the current one, so a new screen starts on the blank failure
    // label until one of the show methods is called.
    addWidget(m_failure);
    addWidget(m_empty);
    addWidget(m_list);
}

void ScreenStates::showFailure(const QString& error)
{
    m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), error } }));
    setCurrentWidget(m_failure);
}

void ScreenStates::showList(bool empty)
{
    setCurrentWidget(empty ? m_empty : m_list);
}

QString ScreenStates::failureMessage() const
{
    return currentWidget() == m_failure ? m_failure->text() : QString();
}

QString shownDay(const QDate& day)
{
    return QLocale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR")).toString(day, QStringLiteral("dd/MM/yyyy"));
}
