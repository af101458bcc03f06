/*
 * Turns edits into `searched` signals: typing restarts a timer that ends in ask(), a change made
 * by the program goes to ask() directly, and ask() raises the generation that tickets compare
 * with.
 */
#include "shared/widgets/search_field.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

SearchField::SearchField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
{
    setPlaceholderText(::tr(placeholder));
    m_icon = addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
    setClearButtonEnabled(true);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(debounceMs);
    connect(&m_quiet, &QTimer::timeout, this, &SearchField::ask);
    // A typed change emits textEdited before textChanged; a change made by the program only
    // textChanged.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        m_quiet.start();
    });
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_typed) {
            m_typed = false;
            return;
        }
        ask();
    });
}

void SearchField::flush()
{
    // With no typed change waiting nothing is emitted, so a repeated flush asks no second search.
    if (m_quiet.isActive())
        ask();
}

void SearchField::hideIcon()
{
    removeAction(m_icon);
}

void SearchField::ask()
{
    m_quiet.stop();
    // Raised before the signal, so a ticket taken in a directly connected slot carries this
    // search's number.
    ++m_generation;
    emit searched(text());
}

SearchField::Ticket SearchField::ticket() const
{
    Ticket ticket;
    ticket.m_field = this;
    ticket.m_generation = m_generation;
    return ticket;
}

bool SearchField::Ticket::current() const
{
    return m_field && m_field->m_generation == m_generation;
}
