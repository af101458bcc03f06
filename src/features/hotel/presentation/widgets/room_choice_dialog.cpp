/*
 * Lists the rooms passed in, or shows a message when there are none, and closes on the entry
 * picked. Rows are added in the order of m_rooms, so a row number is also the index of its room;
 * sorting the list alone would make choose return the wrong one.
 */
#include "features/hotel/presentation/widgets/room_choice_dialog.h"

#include "features/hotel/presentation/hotel_labels.h"

#include "core/i18n/translation.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

RoomChoiceDialog::RoomChoiceDialog(std::vector<HotelRoom> rooms, const std::function<QString(qint64)>& priceOf, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Changer de chambre")), parent)
    , m_rooms(std::move(rooms))
{
    setObjectName(QStringLiteral("roomChoiceDialog"));
    setMinimumWidth(420);
    // The parameter was moved from in the initialiser list, so the rooms must be read from m_rooms
    // here.
    if (m_rooms.empty()) {
        auto* none = new QLabel(::tr(QStringLiteral("Aucune chambre libre sur la période.")), this);
        none->setObjectName(QStringLiteral("noFreeRoom"));
        body()->addWidget(none);
    } else {
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("moveRooms"));
        for (const HotelRoom& room : m_rooms)
            m_list->addItem(entryText(room, priceOf(room.pricePerNight)));
        m_list->setCurrentRow(0);
        body()->addWidget(m_list);
        connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
        connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    }
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString RoomChoiceDialog::entryText(const HotelRoom& room, const QString& price)
{
    return room.roomNumber + QStringLiteral(" — ") + room.roomType + QStringLiteral(" (") + roomStatusLook(room.status).label
           + QStringLiteral(") — ") + price;
}

void RoomChoiceDialog::choose(int row)
{
    // A row outside the rooms, such as the -1 given for an item that is not in the list, leaves
    // the dialog open and the choice unchanged.
    if (row < 0 || row >= int(m_rooms.size()))
        return;
    m_chosen = m_rooms[std::size_t(row)];
    accept();
}
