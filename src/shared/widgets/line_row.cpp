/*
 * Makes the parts of an editor row: a box that stacks a caption on its field, and a button that
 * takes the row away.
 */
#include "shared/widgets/line_row.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

QWidget* captionedField(const QString& caption, QWidget* field)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(caption, box));
    layout->addWidget(field);
    return box;
}

QToolButton* addRemoveLineButton(QHBoxLayout* layout, QWidget* row, std::function<void()> removed)
{
    auto* remove = new QToolButton(row);
    remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().error()));
    remove->setToolTip(::tr(QStringLiteral("Supprimer")));
    layout->addWidget(remove, 0, Qt::AlignBottom);
    // The row is still alive and still in its layout when `removed` runs, as deleteLater() waits
    // for the event loop. Being the connection's context, it also ends the connection when it
    // goes.
    QObject::connect(remove, &QToolButton::clicked, row, [row, removed = std::move(removed)] {
        row->hide();
        row->deleteLater();
        removed();
    });
    return remove;
}
