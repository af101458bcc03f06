#pragma once

// The two small dialogs of the appointment card. Each returns the user's choice; the card runs
// the operation.
//   MoveAppointmentDialog: another staff member, day and time. An unreadable day or time shows
//     "Date ou heure invalide." and keeps the dialog open.
//   AddServiceDialog: one more salon service and who performs it.

#include "features/beauty/domain/beauty_values.h"

#include "shared/widgets/standard_dialog.h"

#include <QDateTime>

#include <optional>
#include <vector>

class DayField;
class QComboBox;
class QPushButton;
class TimeField;

struct MoveChoice {
    QString staffId;
    QDateTime start;
};

class MoveAppointmentDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `staff`: the active members; the appointment's member is shown when among them.
    MoveAppointmentDialog(const BeautyAppointment& appointment, std::vector<BeautyStaffMember> staff,
                          QWidget* parent = nullptr);

    const std::optional<MoveChoice>& choice() const { return m_choice; }
    QComboBox* staffChoice() const { return m_staff; }
    DayField* dayField() const { return m_day; }
    TimeField* timeField() const { return m_time; }
    QPushButton* moveButton() const { return m_move; }
    void move();

private:
    std::vector<BeautyStaffMember> m_staffList;
    QString m_staffId;
    std::optional<MoveChoice> m_choice;
    QComboBox* m_staff;
    DayField* m_day;
    TimeField* m_time;
    QPushButton* m_move;
};

struct AddServiceChoice {
    QString serviceId;
    QString staffId;
};

class AddServiceDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `services` by product name; the first is chosen. `staffId`: the appointment's member.
    AddServiceDialog(std::vector<ServiceView> services, std::vector<BeautyStaffMember> staff, const QString& staffId,
                     QWidget* parent = nullptr);

    const std::optional<AddServiceChoice>& choice() const { return m_choice; }
    QComboBox* serviceChoice() const { return m_service; }
    QComboBox* staffChoice() const { return m_staff; }
    void add();

private:
    std::vector<ServiceView> m_services;
    std::vector<BeautyStaffMember> m_staffList;
    std::optional<QString> m_serviceId;
    QString m_staffId;
    std::optional<AddServiceChoice> m_choice;
    QComboBox* m_service;
    QComboBox* m_staff;
};

// Fills `box` with the members' names and shows `staffId` when it is among them (else nothing).
void fillStaffChoice(QComboBox* box, const std::vector<BeautyStaffMember>& staff, const QString& staffId);
