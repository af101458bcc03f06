#pragma once

// The editors of the team page. Each shows what it edits; "Enregistrer" runs the submit action
// the page gives it (StandardDialog::setSubmit), which reads, checks and saves the texts as typed:
// a refusal keeps the editor open with them, the refusal shown over it.
//   ServiceEditorDialog: name, price tax included, duration, own commission and, for a new
//     service, its tax rate.
//   StaffEditorDialog: name, phone, commission and the agenda colour among the eight of the
//     palette.

#include "features/beauty/domain/beauty_values.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

struct AppSession;
class QLineEdit;
class QToolButton;

struct ServiceTexts {
    QString name;
    QString price;
    QString duration;
    QString commission;
    QString tax;
};

class ServiceEditorDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `existing` none for a new service.
    ServiceEditorDialog(const AppSession* session, const std::optional<ServiceView>& existing, QWidget* parent = nullptr);

    ServiceTexts texts() const;
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* priceField() const { return m_price; }
    QLineEdit* durationField() const { return m_duration; }
    QLineEdit* commissionField() const { return m_commission; }
    // Null when editing an existing service.
    QLineEdit* taxField() const { return m_tax; }

private:
    QLineEdit* m_name;
    QLineEdit* m_price;
    QLineEdit* m_duration;
    QLineEdit* m_commission;
    QLineEdit* m_tax = nullptr;
};

class StaffEditorDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `existing` none for a new member, whose colour is `newColour`.
    StaffEditorDialog(const std::optional<BeautyStaffMember>& existing, quint32 newColour, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* commissionField() const { return m_commission; }
    quint32 colour() const { return m_colour; }
    void chooseColour(quint32 colour);
    std::vector<QToolButton*> swatches() const { return m_swatches; }

private:
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_commission;
    quint32 m_colour;
    std::vector<QToolButton*> m_swatches;
};
