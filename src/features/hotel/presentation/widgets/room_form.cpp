/*
 * Builds the form for a new or an existing room and hands back what was typed as plain text.
 * roomFormStart prepares the starting texts, the constructor lays them out in fields, and the save
 * button gathers the fields into m_result before calling submit. The rooms already known serve
 * only to suggest types: they feed the hint, the completion and the type proposed for a new room.
 * Nothing here parses or checks a value.
 */
#include "features/hotel/presentation/widgets/room_form.h"

#include "core/i18n/translation.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/column_limits.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/field_label.h"

#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* field(const QString& objectName, const QString& text, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(objectName);
    return edit;
}

} // namespace

QStringList existingRoomTypes(const std::vector<HotelRoom>& rooms)
{
    QStringList types;
    // The comparison is exact, so "Double" and "double" count as two types.
    for (const HotelRoom& room : rooms)
        if (!types.contains(room.roomType))
            types << room.roomType;
    // Sorting makes the hint independent of the order of the rooms, and also decides which type
    // roomFormStart proposes, since it takes the first.
    types.sort();
    return types;
}

QString roomTypesHint(const std::vector<HotelRoom>& rooms)
{
    const QStringList types = existingRoomTypes(rooms);
    if (types.isEmpty())
        return ::tr(QStringLiteral("Standard, Double, Suite…"));
    return ::tr(QStringLiteral("Existants : {a}"), { { QStringLiteral("a"), types.join(QStringLiteral(", ")) } });
}

RoomFormValues roomFormStart(const std::optional<HotelRoom>& room, const std::vector<HotelRoom>& rooms,
                             const AppSession* session)
{
    // The values are given by position and must follow the order of the fields in RoomFormValues:
    // number, type, capacity, floor, price. A room without a floor starts with an empty text.
    if (room)
        return { room->roomNumber, room->roomType, QString::number(room->capacity), room->floor.value_or(QString()),
                 moneyInput(session, room->pricePerNight) };
    // With rooms typed Suite, Double and Suite, the sorted list is Double, Suite and a new room
    // starts as Double. The number and the price stay empty, so that they have to be typed.
    const QStringList types = existingRoomTypes(rooms);
    return { QString(), types.isEmpty() ? ::tr(QStringLiteral("Standard")) : types.first(), QStringLiteral("2"), QString(),
             QString() };
}

RoomForm::RoomForm(const std::optional<HotelRoom>& room, const std::vector<HotelRoom>& rooms, const AppSession* session,
                   QWidget* parent)
    : StandardDialog(room ? ::tr(QStringLiteral("Chambre {a}"), { { QStringLiteral("a"), room->roomNumber } })
                          : ::tr(QStringLiteral("Nouvelle chambre")),
                     parent)
{
    setObjectName(QStringLiteral("roomForm"));
    setFixedWidth(380);
    const RoomFormValues start = roomFormStart(room, rooms, session);
    m_number = field(QStringLiteral("roomNumberField"), start.number, this);
    m_type = field(QStringLiteral("roomTypeField"), start.type, this);
    // Completed in the field itself: a list opened over the form would take the next click,
    // the one meant for another field, to close itself.
    auto* completer = new QCompleter(existingRoomTypes(rooms), m_type);
    // Typing "su" can thus be completed from an existing "Suite", which helps against a second
    // spelling of the same type.
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    m_type->setCompleter(completer);
    m_hint = new QLabel(roomTypesHint(rooms), this);
    m_hint->setObjectName(QStringLiteral("roomTypeHint"));
    m_hint->setProperty("role", "secondary");
    m_hint->setWordWrap(true);
    m_capacity = field(QStringLiteral("roomCapacityField"), start.capacity, this);
    // The hint only guides on-screen keyboards; it does not stop letters from a physical one, so
    // the text may be something other than a number.
    m_capacity->setInputMethodHints(Qt::ImhDigitsOnly);
    m_floor = field(QStringLiteral("roomFloorField"), start.floor, this);
    m_price = field(QStringLiteral("roomPriceField"), start.price, this);
    m_price->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // The symbol stands in its own label beside the field, so the price text read on saving does
    // not include it.
    auto* symbol = new QLabel(currentCurrency(session).symbol, this);
    symbol->setObjectName(QStringLiteral("fieldSuffix"));
    symbol->setProperty("role", "secondary");

    auto* form = new QVBoxLayout;
    form->setSpacing(4);
    form->addWidget(fieldLabel(::tr(QStringLiteral("Numéro *")), m_number, this));
    form->addWidget(m_number);
    form->addSpacing(6);
    form->addWidget(fieldLabel(::tr(QStringLiteral("Type *")), m_type, this));
    form->addWidget(m_type);
    form->addWidget(m_hint);
    form->addSpacing(6);
    // One grid holds both captions and both fields, which keeps each caption above its field
    // whatever the column widths.
    auto* pair = new QGridLayout;
    pair->setHorizontalSpacing(12);
    pair->setVerticalSpacing(4);
    pair->addWidget(fieldLabel(::tr(QStringLiteral("Personnes")), m_capacity, this), 0, 0);
    pair->addWidget(fieldLabel(::tr(QStringLiteral("Étage")), m_floor, this), 0, 1);
    pair->addWidget(m_capacity, 1, 0);
    pair->addWidget(m_floor, 1, 1);
    form->addLayout(pair);
    form->addSpacing(6);
    form->addWidget(fieldLabel(::tr(QStringLiteral("Prix de la nuit *")), m_price, this));
    auto* price = new QHBoxLayout;
    price->setSpacing(6);
    price->addWidget(m_price, 1);
    price->addWidget(symbol);
    form->addLayout(price);
    body()->addLayout(form);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The texts are taken before submit runs, so what it starts can rely on m_result. Each
        // click on save replaces the former values with what the fields hold at that moment.
        m_result = RoomFormValues { m_number->text(), m_type->text(), m_capacity->text(), m_floor->text(), m_price->text() };
        submit();
    });
    m_number->setFocus();
}

void RoomForm::limitToColumns(const Table& rooms)
{
    // Only the three fields kept as text are limited by their columns; capacity and price are left
    // out. The constructor does not call this, so the limits apply only once the owner of the form
    // has passed the table.
    limitToColumn(m_number, rooms, "room_number");
    limitToColumn(m_type, rooms, "room_type");
    limitToColumn(m_floor, rooms, "floor");
}
