/*
 * Fills the booking form from an existing booking or from defaults, then turns its fields into a
 * draft for RestaurantService. The combo boxes carry the real value (covers, minutes, table id) as
 * item data beside the text shown, and save() reads only that data. Saving takes two steps: the
 * service first returns the questions the draft raises, and the draft is written only once they
 * are confirmed. m_booking decides between an update and a creation, and m_saved holds what the
 * service returned.
 */
#include "features/restaurant/presentation/widgets/table_booking_dialog.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/party_questions.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/field_label.h"
#include "shared/widgets/run_guarded.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Whole hours drop the minutes: 120 gives "2 h", 90 gives "1 h 30".
QString durationLabel(int minutes)
{
    const int rest = minutes % 60;
    return QString::number(minutes / 60) + QStringLiteral(" h") + (rest ? QStringLiteral(" ") + QString::number(rest) : QString());
}

} // namespace

TableBookingDialog::TableBookingDialog(AppContext& context, const QDate& day, const std::optional<RestaurantReservation>& booking,
                                       QWidget* parent)
    : StandardDialog(booking ? ::tr(QStringLiteral("Modifier la réservation")) : ::tr(QStringLiteral("Nouvelle réservation")), parent)
    , m_context(context)
    , m_booking(booking)
{
    setObjectName(QStringLiteral("tableBookingDialog"));
    setFixedWidth(420);
    m_name = new QLineEdit(booking ? booking->customerName : QString(), this);
    m_name->setObjectName(QStringLiteral("customerNameField"));
    m_phone = new QLineEdit(booking ? booking->phone.value_or(QString()) : QString(), this);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_day = new QDateEdit(booking ? booking->reservedAt.date() : day, this);
    m_day->setObjectName(QStringLiteral("dayField"));
    m_day->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_day->setCalendarPopup(true);
    m_day->setDateRange(QDate(2020, 1, 1), QDate(2100, 1, 1));
    // Only the hour and minute are kept, as the field shows nothing finer: a booking at 19:30:45
    // opens as 19:30. A new booking proposes 20:00.
    m_time = new QTimeEdit(booking ? QTime(booking->reservedAt.time().hour(), booking->reservedAt.time().minute()) : QTime(20, 0), this);
    m_time->setObjectName(QStringLiteral("timeField"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    m_covers = new QComboBox(this);
    m_covers->setObjectName(QStringLiteral("coversChoice"));
    for (int covers = 1; covers <= 30; ++covers)
        m_covers->addItem(QString::number(covers), covers);
    m_covers->setCurrentIndex(m_covers->findData(booking ? int(booking->covers) : 2));
    m_duration = new QComboBox(this);
    m_duration->setObjectName(QStringLiteral("durationChoice"));
    for (const int minutes : { 60, 90, 120, 150, 180, 240 })
        m_duration->addItem(durationLabel(minutes), minutes);
    const int duration = booking ? int(booking->durationMinutes) : 120;
    // A booking may last a time that the list does not offer. Its own duration is then added at
    // the end, 75 minutes as "1 h 15" for instance, so that saving without touching the field
    // keeps it.
    if (m_duration->findData(duration) < 0)
        m_duration->addItem(durationLabel(duration), duration);
    m_duration->setCurrentIndex(m_duration->findData(duration));
    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("tableChoice"));
    // The empty id stands for "no table"; save() turns it back into an absent tableId. Being added
    // first, this entry is the one selected until another is chosen.
    m_table->addItem(::tr(QStringLiteral("À attribuer à l'arrivée")), QString());
    // Guarded on `parent`, as this dialog is not on screen yet. If the tables cannot be read, the
    // form still opens, with the entry above and the booking's own table.
    runGuarded(parent, [this] {
        for (const RestaurantTable& table : m_context.service<RestaurantService>().tables(m_context.requireSession().establishment.id))
            m_table->addItem(::tr(QStringLiteral("Table {a} ({b} places)"),
                                  { { QStringLiteral("a"), table.tableNumber }, { QStringLiteral("b"), table.capacity } }),
                             table.id);
    });
    // Must come after the list is filled: findData() would otherwise miss an active table, which
    // would be added under its bare id and then a second time by the loop.
    if (booking && booking->tableId) {
        if (m_table->findData(*booking->tableId) < 0)
            m_table->addItem(*booking->tableId, *booking->tableId);  // an inactive table stays chosen
        m_table->setCurrentIndex(m_table->findData(*booking->tableId));
    }
    m_notes = new QLineEdit(booking ? booking->notes.value_or(QString()) : QString(), this);
    m_notes->setObjectName(QStringLiteral("notesField"));

    // Every caption above its field, so that each field has the column's whole width (or half of
    // it side by side): a date, a duration and "À attribuer à l'arrivée" are shown whole.
    const auto captioned = [this](const QString& caption, QWidget* field) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(fieldLabel(caption, field, this));
        column->addWidget(field);
        return column;
    };
    // Equal stretch factors give both columns half of the row, whatever their fields would ask
    // for.
    const auto pair = [](QLayout* first, QLayout* second) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addLayout(first, 1);
        row->addLayout(second, 1);
        return row;
    };
    auto* form = new QVBoxLayout;
    form->setSpacing(10);
    form->addLayout(captioned(::tr(QStringLiteral("Nom du client *")), m_name));
    form->addLayout(captioned(::tr(QStringLiteral("Téléphone")), m_phone));
    form->addLayout(pair(captioned(::tr(QStringLiteral("Date")), m_day), captioned(::tr(QStringLiteral("Heure")), m_time)));
    form->addLayout(pair(captioned(::tr(QStringLiteral("Couverts")), m_covers), captioned(::tr(QStringLiteral("Durée")), m_duration)));
    form->addLayout(captioned(::tr(QStringLiteral("Table")), m_table));
    form->addLayout(captioned(::tr(QStringLiteral("Remarques (anniversaire, allergie…)")), m_notes));
    body()->addLayout(form);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);
    // save() answers whether the dialog may close: false keeps it open with its fields untouched,
    // true lets it close.
    setSubmit([this] { return save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &StandardDialog::submit);
    m_name->setFocus();
}

// Nothing is written unless the questions could be read and were confirmed. Each early return
// leaves m_saved as it was, and the user can correct the fields and submit again.
bool TableBookingDialog::save()
{
    const QString table = m_table->currentData().toString();
    const QTime time = m_time->time();
    // The names, phone and remarks go to the service exactly as typed, neither trimmed nor checked
    // here. The time is rebuilt from its hour and minute, so that the draft holds no seconds.
    const TableBookingDraft draft { .customerName = m_name->text(),
                                    .phone = m_phone->text(),
                                    .covers = m_covers->currentData().toInt(),
                                    .reservedAt = QDateTime(m_day->date(), QTime(time.hour(), time.minute())),
                                    .tableId = table.isEmpty() ? std::nullopt : std::optional<QString>(table),
                                    .durationMinutes = m_duration->currentData().toInt(),
                                    .notes = m_notes->text() };
    const AppSession session = m_context.requireSession();
    RestaurantService& service = m_context.service<RestaurantService>();
    // An edited booking passes its own id along with the draft, a new one passes none. An empty
    // optional means that the call was refused, which is not the same as an empty list of
    // questions.
    const std::optional<QStringList> questions = runGuarded(this, [&] {
        return service.bookingQuestions(session, draft, m_booking ? std::optional<QString>(m_booking->id) : std::nullopt);
    });
    if (!questions || !confirmEach(this, *questions))
        return false;
    // Both branches return the stored booking, so m_saved has a value only when the write
    // succeeded, and that alone closes the dialog.
    m_saved = runGuarded(
        this,
        [&] { return m_booking ? service.updateBooking(session, m_booking->id, draft) : service.createBooking(session, draft); },
        ::tr(QStringLiteral("Réservation enregistrée.")));
    return m_saved.has_value();
}
