#pragma once

// Writing a quote: the customer, the validity day (30 days ahead for a new quote), the subject,
// the lines (with discounts), the conditions and a global discount, with the estimated total
// following every figure. Saving goes through ServicesService::saveQuote inside runGuarded; a
// refusal leaves everything typed. The dialog closes with the saved quote.

#include "features/services/domain/service_values.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>

class AppContext;
class CustomerPicker;
class DayField;
class LinesEditor;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class WatchedQuery;

class QuoteEditorDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // A new quote without `existing`; else that quote, its lines added once the services load.
    QuoteEditorDialog(AppContext& context, const std::optional<QuoteView>& existing, QWidget* parent);

    static std::optional<ServiceQuote> edit(AppContext& context, const std::optional<QuoteView>& existing, QWidget* parent);

    CustomerPicker* picker() const { return m_picker; }
    DayField* validity() const { return m_valid; }
    QLineEdit* titleField() const { return m_title; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QLineEdit* globalDiscountField() const { return m_global; }
    LinesEditor* linesEditor() const { return m_lines; }
    QLabel* estimateLabel() const { return m_estimate; }
    QPushButton* saveButton() const { return m_save; }
    const std::optional<ServiceQuote>& saved() const { return m_saved; }

    void chooseCustomer(const std::optional<Customer>& customer);
    void save();

private:
    void refresh();
    // Gives the lines the height they need, up to what the screen holds (see the source).
    void fitLines();

    AppContext& m_context;
    std::optional<QString> m_quoteId;
    CustomerPicker* m_picker;
    DayField* m_valid;
    QLineEdit* m_title;
    LinesEditor* m_lines;
    QScrollArea* m_linesScroll = nullptr;
    qsizetype m_fittedLines = -1;  // the number of lines the form was last fitted to
    QPlainTextEdit* m_notes;
    QLineEdit* m_global;
    QLabel* m_estimate;
    QPushButton* m_save;
    std::optional<Customer> m_customer;
    bool m_saving = false;
    std::optional<ServiceQuote> m_saved;
};
