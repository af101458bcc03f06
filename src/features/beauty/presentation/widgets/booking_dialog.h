#pragma once

// The booking of a new appointment: a customer (chosen, or a walk-in name and phone), the staff
// member, the day and time, one or more salon services in the order chosen, and notes. The
// dialog follows the active staff, the services and the customers while it is open; "Réserver"
// is enabled while a listed service is chosen, a staff member is set and no booking runs. A
// refused booking keeps everything typed; a successful one closes with the new appointment.

#include "features/beauty/domain/beauty_values.h"

#include "core/database/generated/partner_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

class AppContext;
class CustomerPicker;
class DayField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TimeField;
class WatchedQuery;

class BookingDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `start`: the proposed start; `staffId`: the member to preselect, or none.
    BookingDialog(AppContext& context, const QDateTime& start, const std::optional<QString>& staffId,
                  QWidget* parent = nullptr);

    const std::optional<BeautyAppointment>& created() const { return m_created; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* notesField() const { return m_notes; }
    QComboBox* staffChoice() const { return m_staff; }
    DayField* dayField() const { return m_day; }
    TimeField* timeField() const { return m_time; }
    QPushButton* bookButton() const { return m_book; }
    QLabel* summary() const { return m_summary; }
    const std::optional<QString>& staffId() const { return m_staffId; }
    const QStringList& selectedIds() const { return m_selected; }
    // The service chips as shown, in list order.
    std::vector<QPushButton*> chips() const;
    void chooseCustomer(const Customer& customer);
    void toggle(const QString& serviceId);
    void book();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitChips();
    void redrawStaff();
    void redrawServices();
    void refresh();
    std::vector<ServiceView> selectedServices() const;

    AppContext& m_context;
    WatchedQuery* m_staffQuery = nullptr;
    WatchedQuery* m_servicesQuery = nullptr;
    std::vector<BeautyStaffMember> m_staffList;
    std::vector<ServiceView> m_services;
    std::optional<Customer> m_customer;
    std::optional<QString> m_staffId;
    QStringList m_selected;
    bool m_busy = false;
    std::optional<BeautyAppointment> m_created;

    CustomerPicker* m_picker;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QComboBox* m_staff;
    DayField* m_day;
    TimeField* m_time;
    QLabel* m_noService;
    QWidget* m_chips;
    QLineEdit* m_notes;
    QLabel* m_summary;
    QPushButton* m_book;
};
