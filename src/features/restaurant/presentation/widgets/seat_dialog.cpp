/*
 * Offers one button per free table and ends as soon as one is clicked, keeping that table's id as
 * the result. Cancelling rejects the dialog and leaves the result as it was.
 */
#include "features/restaurant/presentation/widgets/seat_dialog.h"

#include "core/i18n/translation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

SeatDialog::SeatDialog(const std::vector<RestaurantTable>& freeTables, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Installer à la table")), parent)
{
    setObjectName(QStringLiteral("seatDialog"));
    for (const RestaurantTable& table : freeTables) {
        auto* option = new QPushButton(::tr(QStringLiteral("Table {a} ({b} places)"),
                                            { { QStringLiteral("a"), table.tableNumber }, { QStringLiteral("b"), table.capacity } }),
                                       this);
        option->setObjectName(QStringLiteral("seatOption"));
        option->setFlat(true);
        option->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px;"));
        body()->addWidget(option);
        m_options.push_back(option);
        // The id is copied into the handler, because the reference to the table belongs to the
        // caller's list. The result is set before accept(), so it is ready when the dialog closes.
        connect(option, &QPushButton::clicked, this, [this, id = table.id] {
            m_result = id;
            accept();
        });
    }
    // With no table to offer, a message takes the place of the buttons.
    if (freeTables.empty())
        body()->addWidget(new QLabel(::tr(QStringLiteral("Aucune table libre.")), this));
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
