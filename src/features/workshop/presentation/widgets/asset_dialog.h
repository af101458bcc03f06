#pragma once

// The creation or edit of one customer asset: its kind (vehicle or equipment, which relabels the
// fields), its owner, label, identifier, year, serial number and notes. Without an owner the
// save stops with "Choisissez le propriétaire."; every other rule is the service's, whose
// refusal keeps the dialog open with what was typed. A successful save closes the dialog with
// the saved asset.

#include "features/workshop/domain/workshop_models.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class CustomerPicker;
class QLabel;
class QLineEdit;
class QPushButton;
class SegmentedControl;

class AssetDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `asset`: the asset to edit, or none for a new one; `ownerId`: the owner to preselect.
    AssetDialog(AppContext& context, const std::optional<WorkshopAsset>& asset,
                const std::optional<QString>& ownerId, QWidget* parent = nullptr);

    const std::optional<WorkshopAsset>& saved() const { return m_saved; }
    const std::optional<Customer>& owner() const { return m_owner; }
    const QString& kind() const { return m_kind; }

    SegmentedControl* kindChoice() const { return m_kinds; }
    QLineEdit* labelField() const { return m_label; }
    QLineEdit* identifierField() const { return m_identifier; }
    QLineEdit* yearField() const { return m_year; }
    QLineEdit* serialField() const { return m_serial; }
    QLineEdit* notesField() const { return m_notes; }
    QLabel* labelCaption() const { return m_labelCaption; }
    QLabel* identifierCaption() const { return m_identifierCaption; }
    QLabel* serialCaption() const { return m_serialCaption; }
    QPushButton* saveButton() const { return m_save; }

    void chooseKind(const QString& kind);
    void chooseOwner(const Customer& customer);
    // Saves; false when stopped or refused (the dialog stays open).
    bool save();

private:
    void relabel();

    AppContext& m_context;
    std::optional<WorkshopAsset> m_asset;
    std::vector<Customer> m_customers;
    std::optional<Customer> m_owner;
    QString m_kind = AssetKind::vehicle;
    std::optional<WorkshopAsset> m_saved;

    SegmentedControl* m_kinds;
    CustomerPicker* m_picker;
    QLabel* m_labelCaption;
    QLineEdit* m_label;
    QLabel* m_identifierCaption;
    QLineEdit* m_identifier;
    QLineEdit* m_year;
    QLabel* m_serialCaption;
    QLineEdit* m_serial;
    QLineEdit* m_notes;
    QPushButton* m_save;
};
