#pragma once

// The one form in which a hotel reservation is made or changed, in three modes:
//   - create (no view given): from today on, a room among the free ones, and, for an arrival
//     today with "hotel.validate", the guest checked in at once;
//   - edit (a confirmed reservation): everything may change, a past arrival may stay;
//   - edit in house (a checked-in guest): only the departure, the party, the rate, the source
//     and the notes; the customer and the room are read only.
// The dialog writes nothing itself beyond the customer the "Nouveau client" button creates: it
// hands its draft to HotelService::createReservation or updateReservation (then checkIn) and
// closes with the reservation's id.
//
// Loading: the customers once, the free rooms after opening and after every change of dates,
// the quote whenever a room is chosen or the rooms are reloaded, each on a worker thread. An
// answer is applied only while the dialog is open and only when it is the latest asked for (a
// quote only while its room is still the chosen one), so a slow answer never overwrites a newer
// one.
//
// A creation whose immediate check-in is then refused still closes with the new id (the
// reservation exists and saving again would be a double booking); `checkInRefusal` carries the
// refusal so that the caller shows it on the reservation screen.

#include "features/hotel/domain/hotel_models.h"

#include "core/database/generated/partner_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <optional>
#include <vector>

class AppContext;
class CustomerPicker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class Stepper;

class ReservationDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // The sources offered, stored as written.
    static const QStringList& sources();

    // `view`: the reservation to edit (absent: create). `roomId` and `arrivalDay` ("YYYY-MM-DD"):
    // proposed in create mode only.
    ReservationDialog(AppContext& context, std::optional<ReservationView> view, std::optional<QString> roomId,
                      std::optional<QString> arrivalDay, QWidget* parent = nullptr);
    ~ReservationDialog() override;

    // The reservation's id after a successful save; nothing when dismissed.
    const std::optional<QString>& savedId() const { return m_savedId; }
    // The refusal of the check-in that followed a successful creation, translated; else empty.
    const QString& checkInRefusal() const { return m_checkInRefusal; }

    bool editing() const { return m_view.has_value(); }
    bool inHouse() const;
    const QString& arrival() const { return m_arrival; }
    const QString& departure() const { return m_departure; }
    const std::optional<QString>& roomId() const { return m_roomId; }
    const std::optional<Customer>& customer() const { return m_customer; }
    int adults() const { return m_adults; }
    int children() const { return m_children; }
    const std::optional<QString>& source() const { return m_source; }
    const std::vector<HotelRoom>& rooms() const { return m_rooms; }
    bool loadingRooms() const { return m_loadingRooms; }
    bool customersLoaded() const { return m_customersLoaded; }
    const std::optional<qint64>& quote() const { return m_quote; }
    // "Montant prévu" as computed now, in minor units: the nights and the tourist tax, as the
    // departure bills them.
    qint64 expectedAmount() const;
    // True while "Client présent : enregistrer l'arrivée maintenant" is offered and ticked.
    bool checkInCounts() const;

    CustomerPicker* customerPicker() const { return m_picker; }
    QLineEdit* readOnlyCustomer() const { return m_customerShown; }
    QPushButton* datesButton() const { return m_dates; }
    Stepper* adultsStepper() const { return m_adultsStepper; }
    Stepper* childrenStepper() const { return m_childrenStepper; }
    QComboBox* roomChoice() const { return m_room; }
    QLabel* roomHint() const { return m_roomHint; }
    QCheckBox* negotiatedSwitch() const { return m_negotiated; }
    QLabel* rateCaption() const { return m_rateCaption; }
    QLineEdit* rateField() const { return m_rate; }
    QComboBox* sourceChoice() const { return m_sourceChoice; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QLabel* amountLabel() const { return m_amount; }
    QCheckBox* checkInBox() const { return m_checkIn; }
    QPushButton* saveButton() const { return m_save; }

    // Opens the date-range picker and applies the range chosen.
    void pickDates();
    // What choosing the range `first` … `last` does: the arrival (kept in house), the departure
    // (at least one night), then the rooms reloaded.
    void applyRange(const QString& first, const QString& last);
    void chooseRoom(const QString& roomId);
    void chooseCustomer(const Customer& customer);
    void save();

signals:
    // A quote was applied (after each change of room or dates that asked for one).
    void quoted();

protected:
    void done(int result) override;

private:
    void loadCustomers();
    void loadRooms();
    void loadTouristTax();
    void applyRoomRate();
    void requote();
    void redraw();
    void redrawRooms();
    const HotelRoom* room() const;
    QString rateText(qint64 amountMinor) const;

    AppContext& m_context;
    std::optional<ReservationView> m_view;
    QString m_today;
    QString m_arrival;
    QString m_departure;
    std::optional<QString> m_roomId;
    std::optional<Customer> m_customer;
    int m_adults = 1;
    int m_children = 0;
    std::optional<QString> m_source;
    bool m_rateTyped = false;
    bool m_standardPlan = true;
    std::optional<qint64> m_quote;
    qint64 m_touristTax = 0;
    std::vector<HotelRoom> m_rooms;
    std::vector<Customer> m_customers;
    bool m_customersLoaded = false;
    bool m_loadingRooms = true;
    bool m_saving = false;
    bool m_closed = false;
    // The latest rooms and quote asked for; an older answer is dropped.
    int m_roomsAsked = 0;
    int m_quotesAsked = 0;
    std::optional<QString> m_savedId;
    QString m_checkInRefusal;

    QStackedWidget* m_customerStack = nullptr;
    CustomerPicker* m_picker = nullptr;
    QLineEdit* m_customerShown = nullptr;
    QPushButton* m_dates = nullptr;
    Stepper* m_adultsStepper = nullptr;
    Stepper* m_childrenStepper = nullptr;
    QStackedWidget* m_roomStack = nullptr;
    QComboBox* m_room = nullptr;
    QLabel* m_roomHint = nullptr;
    QCheckBox* m_negotiated = nullptr;
    QLabel* m_rateCaption = nullptr;
    QLabel* m_rateHint = nullptr;
    QLineEdit* m_rate = nullptr;
    QComboBox* m_sourceChoice = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLabel* m_amount = nullptr;
    QCheckBox* m_checkIn = nullptr;
    QPushButton* m_save = nullptr;
};
