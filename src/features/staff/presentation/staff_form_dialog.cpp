/*
 * Builds the common frame that the staff dialogs fill in, and the headings between their fields.
 * The constructor sets up an empty scrolled form of fixed width; derived constructors then add
 * fields through form(), and the height is worked out when the dialog is shown, once the fields
 * are in place.
 */
#include "features/staff/presentation/staff_form_dialog.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

StaffFormDialog::StaffFormDialog(AppIconKind icon, const QString& title, const QString& subtitle, int width,
                                 QWidget* parent)
    : StandardDialog(title, parent)
{
    setHeadingIcon(appIcon(icon, AppTheme::light().primary()), 28);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("dialogSubtitle"));
    m_subtitle->setProperty("role", "secondary");
    body()->addWidget(m_subtitle);

    auto* scroll = m_scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    content->setFixedWidth(width);
    m_form = new QVBoxLayout(content);
    m_form->setContentsMargins(0, 8, 0, 8);
    m_form->setSpacing(10);
    scroll->setWidget(content);
    // With no horizontal bar, room must be kept for the vertical one: a form 480 wide with a bar
    // of 16 needs 480 + 16 + 4 = 500, and the dialog 564.
    scroll->setMinimumWidth(width + scroll->verticalScrollBar()->sizeHint().width() + 4);
    body()->addWidget(scroll, 1);
    setMinimumWidth(scroll->minimumWidth() + 64);
}

void StaffFormDialog::showEvent(QShowEvent* event)
{
    // Shows coming from the window system, such as a restore, keep the current size. Otherwise a
    // form 400 high gets 400, and one of 900 is held at 560 and scrolls.
    if (!event->spontaneous()) {
        m_scroll->setMinimumHeight(qMin(m_scroll->widget()->sizeHint().height(), 560));
        adjustSize();
    }
    StandardDialog::showEvent(event);
}

FormSection::FormSection(AppIconKind icon, const QString& title, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(8);
    auto* badge = new QLabel(this);
    badge->setPixmap(appIcon(icon, AppTheme::light().primary()).pixmap(16, 16));
    layout->addWidget(badge);
    // The leading :: is needed: inside this class a plain tr would be QObject::tr.
    auto* label = new QLabel(::tr(title), this);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("role", "divider");
    layout->addWidget(rule, 1);
}
