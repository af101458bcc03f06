#pragma once

// The dialogs of the production screen:
//   - ProductionOrderDialog plans an order for a product that has a bill of materials, showing
//     the material needs and the estimated cost while the user types;
//   - ProductionOrderDetailDialog shows one order with its lines, stock or consumption and costs,
//     and offers what its status allows (sheet, start, cancellation, completion); when loading
//     the order fails it says why and can be closed;
//   - CompleteDialog records the quantity made, each material's consumption and the costs.
// Creation and completion are disabled while their call runs, so a double click acts once.

#include "features/production/domain/production_values.h"

#include "shared/widgets/standard_dialog.h"

#include <QHash>

#include <optional>
#include <vector>

class AppContext;
class DayField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;

class ProductionOrderDialog final : public StandardDialog
{
    Q_OBJECT

public:
    ProductionOrderDialog(AppContext& context, QWidget* parent = nullptr);

    const std::optional<ProductionOrder>& created() const { return m_created; }
    QComboBox* bomChoice() const { return m_bom; }
    QLineEdit* quantityField() const { return m_quantity; }
    DayField* dayField() const { return m_day; }
    QLineEdit* notesField() const { return m_notes; }
    QPushButton* createButton() const { return m_create; }
    // The needs block as shown ("material: need" lines and the cost line), empty when hidden.
    QStringList needs() const;
    void choose(int index);
    void create();

private:
    void reloadBoms();
    void recompute();
    const BomView* chosen() const;

    AppContext& m_context;
    WatchedQuery* m_query = nullptr;
    std::vector<BomView> m_views;
    std::optional<QString> m_chosenId;
    QLabel* m_noBom = nullptr;
    QComboBox* m_bom = nullptr;
    QLineEdit* m_quantity = nullptr;
    DayField* m_day = nullptr;
    QLineEdit* m_notes = nullptr;
    QWidget* m_needsBox = nullptr;
    QVBoxLayout* m_needsLayout = nullptr;
    QStringList m_needs;
    QPushButton* m_create = nullptr;
    bool m_busy = false;
    std::optional<ProductionOrder> m_created;
};

class ProductionOrderDetailDialog final : public StandardDialog
{
    Q_OBJECT

public:
    ProductionOrderDetailDialog(AppContext& context, QString orderId, QWidget* parent = nullptr);

    const std::optional<ProductionOrderView>& view() const { return m_view; }
    // The loading failure as shown, or empty.
    QString failureMessage() const;
    // The buttons on view, by their text.
    QStringList buttonTexts() const;
    QStringList texts() const;
    void load();
    void startOrder();
    // Asks for the reason, then cancels.
    void cancelOrder();
    void completeOrder();
    std::optional<QString> printSheet();

private:
    void rebuild();

    AppContext& m_context;
    QString m_orderId;
    std::optional<ProductionOrderView> m_view;
    QString m_failure;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QList<QPushButton*> m_buttons;
};

class CompleteDialog final : public StandardDialog
{
    Q_OBJECT

public:
    CompleteDialog(AppContext& context, ProductionOrderView view, QWidget* parent = nullptr);

    QLineEdit* producedField() const { return m_produced; }
    QLineEdit* consumedField(const QString& itemId) const { return m_consumed.value(itemId); }
    QLineEdit* laborField() const { return m_labor; }
    QLineEdit* overheadField() const { return m_overhead; }
    QPushButton* validateButton() const { return m_validate; }
    void validate();

private:
    AppContext& m_context;
    ProductionOrderView m_view;
    QLineEdit* m_produced = nullptr;
    QHash<QString, QLineEdit*> m_consumed;
    QLineEdit* m_labor = nullptr;
    QLineEdit* m_overhead = nullptr;
    QPushButton* m_validate = nullptr;
    bool m_busy = false;
};
