/*
 * Shows one button per in-house guest and closes with the one clicked, or with no result when
 * cancelled; an empty list leaves just the cancel button.
 */
#include "features/restaurant/presentation/widgets/guest_list_dialog.h"

#include "core/i18n/translation.h"

#include <QPushButton>
#include <QVBoxLayout>

GuestListDialog::GuestListDialog(std::vector<InHouseGuest> guests, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Porter sur la chambre")), parent)
    , m_guests(std::move(guests))
{
    setObjectName(QStringLiteral("guestListDialog"));
    for (std::size_t i = 0; i < m_guests.size(); ++i) {
        const InHouseGuest& guest = m_guests[i];
        auto* option = new QPushButton(QStringLiteral("Chambre ") + guest.roomNumber + QStringLiteral(" — ") + guest.customerName, this);
        option->setObjectName(QStringLiteral("guestOption"));
        option->setFlat(true);
        option->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px;"));
        body()->addWidget(option);
        m_options.push_back(option);
        // The index stays valid because m_guests is not changed after construction. The result is
        // set before accept(), since accepting closes the dialog and the caller may then read it.
        connect(option, &QPushButton::clicked, this, [this, i] {
            m_result = m_guests[i];
            accept();
        });
    }
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}
