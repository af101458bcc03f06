#pragma once

// The reception desk's dialog: it receives a new work order, or edits the reception data of an
// open one (customer, asset, request, diagnosis, mileage, promised day, notes). Choosing a
// customer clears the asset and loads that customer's assets, choosing the only one by itself;
// a new asset can be added on the spot for the chosen customer. The dialog itself checks only
// that a customer is chosen and that the promised day reads as a day; every other rule is the
// service's, whose refusal keeps the dialog open with what was typed. A successful save closes
// the dialog with the order.

#include "features/workshop/domain/workshop_models.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class CustomerPicker;
class DayField;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

class WorkOrderDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `detail`: the order whose reception is edited, or none for a new order.
    WorkOrderDialog(AppContext& context, const std::optional<WorkOrderDetail>& detail, QWidget* parent = nullptr);

    // The saved order once the dialog closed after a save.
    const std::optional<WorkOrder>& saved() const { return m_saved; }
    const std::optional<Customer>& customer() const { return m_customer; }
    const std::optional<QString>& assetId() const { return m_assetId; }
    const std::vector<WorkshopAsset>& assetList() const { return m_assets; }

    CustomerPicker* customerPicker() const { return m_picker; }
    QComboBox* assetChoice() const { return m_asset; }
    QToolButton* newAssetButton() const { return m_newAsset; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPlainTextEdit* diagnosisField() const { return m_diagnosis; }
    QLineEdit* mileageField() const { return m_mileage; }
    DayField* promisedField() const { return m_promised; }
    QLineEdit* notesField() const { return m_notes; }
    QPushButton* saveButton() const { return m_save; }

    void chooseCustomer(const Customer& customer);
    void chooseAsset(const std::optional<QString>& assetId);
    // Opens the asset dialog for the chosen customer and chooses what it saved.
    void newAsset();
    // Saves; false when stopped or refused (the dialog stays open).
    bool save();

private:
    void loadAssets();
    void showAssets();
    void refresh();

    AppContext& m_context;
    std::optional<WorkOrder> m_order;
    std::vector<Customer> m_customers;
    std::vector<WorkshopAsset> m_assets;
    std::optional<Customer> m_customer;
    std::optional<QString> m_assetId;
    bool m_loaded = false;
    bool m_saving = false;
    std::optional<WorkOrder> m_saved;

    CustomerPicker* m_picker;
    QComboBox* m_asset;
    QToolButton* m_newAsset = nullptr;
    QPlainTextEdit* m_description;
    QPlainTextEdit* m_diagnosis;
    QLineEdit* m_mileage;
    DayField* m_promised;
    QLineEdit* m_notes;
    QPushButton* m_save;
};

// Opens the dialog for a new order over `place`; once it is saved and `place` is still shown,
// goes to the new order's page.
void newWorkOrder(AppContext& context, QWidget* place);
// The screens' "Réception" button running newWorkOrder over `screen`; null without "workshop.create".
QPushButton* newWorkOrderButton(AppContext& context, QWidget* screen);
