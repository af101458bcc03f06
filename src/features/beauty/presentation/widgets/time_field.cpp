/*
 * Keeps a time as plain text and offers a modal picker that writes into the same line edit. The
 * picker starts from the time read out of the text and, once accepted, replaces that text. Nothing
 * here refuses a wrong time, so callers have to parse text() and handle a failure themselves.
 */
#include "features/beauty/presentation/widgets/time_field.h"

#include "features/beauty/domain/salon_time.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/standard_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

TimeField::TimeField(const QString& label, QWidget* parent)
    : QWidget(parent)
{
    auto* caption = new QLabel(::tr(label), this);
    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(::tr(QStringLiteral("HH:MM")));
    auto* clock = new QToolButton(this);
    clock->setObjectName(QStringLiteral("timePickerButton"));
    clock->setIcon(appIcon(AppIconKind::calendarToday, AppTheme::light().secondaryText()));
    clock->setIconSize(QSize(18, 18));
    clock->setToolTip(::tr(QStringLiteral("Choisir l'heure")));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(m_edit, 1);
    row->addWidget(clock);
    layout->addLayout(row);

    connect(clock, &QToolButton::clicked, this, &TimeField::openPicker);
}

QString TimeField::text() const { return m_edit->text(); }

// Takes the text unchecked, just as typing does.
void TimeField::setText(const QString& text) { m_edit->setText(text); }

QTime TimeField::pickerStartTime(const QString& text) { return parseTime(text).value_or(QTime(9, 0)); }

void TimeField::openPicker()
{
    QPointer<TimeField> self(this);
    StandardDialog dialog(::tr(QStringLiteral("Heure")), this);
    // The time edit belongs to the dialog, which lives until the method ends, so its value can
    // still be read after exec() returns.
    auto* edit = new QTimeEdit(pickerStartTime(m_edit->text()), &dialog);
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    dialog.body()->addWidget(edit);
    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancel"));
    QPushButton* ok = dialog.addButton(::tr(QStringLiteral("Valider")), "filled", QStringLiteral("ok"));
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    // Only an accepted picker writes to the field; cancelling leaves even an unreadable text as it
    // was typed.
    if (dialog.exec() == QDialog::Accepted && self)
        m_edit->setText(hm(edit->time()));
}
