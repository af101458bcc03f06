#pragma once

// The recipe sheet of one dish: the dish sold, the preparation time, the ingredients for one
// portion with their quantities, the instructions, and the live cost with the dish's price and
// cost ratio. "Enregistrer" saves through RestaurantService::saveRecipe and closes on success;
// "Supprimer" (an existing sheet) asks, then deletes the sheet.

#include "features/restaurant/domain/restaurant_models.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

class RecipeEditor final : public StandardDialog
{
    Q_OBJECT

public:
    // The preparation time typed: none when blank, else a whole number of minutes from 0 to
    // maxPreparationMinutes, or ValidationException "« Préparation » : saisissez un nombre de
    // minutes de 0 à 1440." (a sign, letters, a scanned code are refused, never dropped).
    static std::optional<qint64> preparationMinutes(const QString& text);
    static constexpr qint64 maxPreparationMinutes = 1440;

    RecipeEditor(AppContext& context, const std::optional<RecipeDetail>& detail, QWidget* parent);

    QComboBox* dishChoice() const { return m_dish; }
    QLineEdit* timeField() const { return m_time; }
    QPlainTextEdit* instructionsField() const { return m_instructions; }
    int rowCount() const { return int(m_rows.size()); }
    QComboBox* ingredientChoice(int row) const { return m_rows.at(std::size_t(row)).product; }
    QLineEdit* quantityField(int row) const { return m_rows.at(std::size_t(row)).quantity; }
    QToolButton* removeButton(int row) const { return m_rows.at(std::size_t(row)).remove; }
    QPushButton* addRowButton() const { return m_addRow; }
    QPushButton* saveButton() const { return m_save; }
    // Null on a new sheet.
    QPushButton* deleteButton() const { return m_delete; }
    QLabel* costLabel() const { return m_cost; }
    // The live cost of the rows, minor units.
    qint64 liveCost() const;

    void addRow(const std::optional<QString>& productId, const QString& quantity);

private:
    struct Row {
        QWidget* widget;
        QComboBox* product;
        QLineEdit* quantity;
        QToolButton* remove;
    };

    void fillIngredientChoices();
    void refresh();
    bool save();
    void remove();
    std::optional<QString> chosenDish() const;

    AppContext& m_context;
    std::optional<RecipeDetail> m_detail;
    std::vector<Product> m_products;
    QComboBox* m_dish = nullptr;
    QLineEdit* m_time = nullptr;
    QPlainTextEdit* m_instructions = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<Row> m_rows;
    QPushButton* m_addRow = nullptr;
    QLabel* m_cost = nullptr;
    QLabel* m_price = nullptr;
    QWidget* m_ratioBox = nullptr;
    QLabel* m_compositeNote = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_saving = false;
};
