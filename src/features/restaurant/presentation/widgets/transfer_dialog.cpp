/*
 * Fills the dialog with one flat button per destination; a click records the choice and closes the
 * dialog. The result is a nested optional: the outer level tells whether something was chosen, the
 * inner one whether that is a table or takeaway. Cancelling leaves the outer level empty.
 */
#include "features/restaurant/presentation/widgets/transfer_dialog.h"

#include "core/i18n/translation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TransferDialog::TransferDialog(const std::vector<RestaurantTable>& freeTables, bool atTable, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Transférer vers")), parent)
{
    setObjectName(QStringLiteral("transferDialog"));
    const auto addOption = [this](const QString& text, const std::optional<QString>& tableId) {
        auto* option = new QPushButton(text, this);
        option->setObjectName(QStringLiteral("transferOption"));
        option->setFlat(true);
        option->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px;"));
        body()->addWidget(option);
        m_options.push_back(option);
        connect(option, &QPushButton::clicked, this, [this, tableId] {
            // Set before accept(), so the choice is there once the dialog reports that it closed.
            // Assigning an empty optional<QString> still fills the outer level; a literal
            // std::nullopt would clear it and read as no choice.
            m_result = tableId;
            accept();
        });
    };
    for (const RestaurantTable& table : freeTables)
        addOption(::tr(QStringLiteral("Table {a}{b}"),
                       { { QStringLiteral("a"), table.tableNumber },
                         { QStringLiteral("b"), table.zone ? QStringLiteral(" — ") + *table.zone : QString() } }),
                  table.id);
    if (atTable)
        addOption(::tr(QStringLiteral("À emporter")), std::nullopt);
    // Independent of the takeaway option: an order at a table with no table free shows both.
    if (freeTables.empty())
        body()->addWidget(new QLabel(::tr(QStringLiteral("Aucune table libre.")), this));
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
