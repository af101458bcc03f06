#pragma once

// The label scales' screen: the establishment's variable-weight label settings with a try of a
// code against the catalogue under the settings being edited (saved or not), the articles sold
// by weight with a mark on those the scales cannot take, and the export of their article file.

#include "features/supermarket/domain/weight_barcode.h"

#include "core/database/generated/catalog_tables.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class SegmentedControl;

class ScalesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ScalesPage(AppContext& context, QWidget* parent = nullptr);

    // The settings as edited: the prefixes read from their text.
    WeightBarcodeSettings _edited() const;
    // Saves the edited settings; true when saved.
    bool save();
    // Tries the test field's code with the edited settings and shows the outcome.
    void runTest();
    // Writes the article file under Documents/OStrel/Balances and opens it; its path, or nothing.
    std::optional<QString> exportArticles();

    QLineEdit* prefixField() const { return m_prefixes; }
    QLineEdit* testField() const { return m_test; }
    QComboBox* digitsBox() const { return m_digits; }
    QLabel* explanation() const { return m_explanation; }
    QString testMessage() const;
    QPushButton* exportButton() const { return m_export; }
    // The rows of the articles table that carry the warning mark.
    std::vector<int> markedRows() const;

private:
    void showSettings();
    void showArticles();
    void setTestMessage(const QString& text);

    AppContext& m_context;
    WeightBarcodeSettings m_settings;
    std::vector<std::pair<Product, std::optional<Unit>>> m_articles;
    QCheckBox* m_enabled;
    QLineEdit* m_prefixes;
    QComboBox* m_digits;
    SegmentedControl* m_kind;
    QLabel* m_decimalsLabel;
    QComboBox* m_decimals;
    QLabel* m_explanation;
    QLineEdit* m_test;
    QLabel* m_testMessage;
    QTableWidget* m_table;
    QLabel* m_noArticles;
    QPushButton* m_export = nullptr;
};
