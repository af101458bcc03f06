#pragma once

// Taking a new deposit at the counter: the customer, the promised day, pick-up or delivery, one
// line per kind of article with its pieces, colour, remarks and price, and notes; then the
// payment at drop-off (the sale engine's payment dialog) and LaundryService::createOrder inside
// runGuarded, run from the payment dialog while it is open. The dialog writes nothing itself and
// closes with the created deposit; a refusal shows over the payment dialog, which keeps the
// amounts typed, and cancelling it leaves the form as it was.
//
// A line without an article counts for nothing: it is left out of the summary, of the checks
// and of the deposit. A pieces text that is no whole number of pieces counts 0 (a minus sign
// included: the summary never shows a negative count or total) and is refused at the save, as the
// deposit's own rules are (LaundryService::checkDraft), before the payment is asked.

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/services_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

class AppContext;
class CustomerPicker;
class DayField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class SegmentedControl;
class WatchedQuery;
struct AppSession;

class LaundryOrderDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // One article line of the form.
    struct Line {
        QWidget* row = nullptr;
        QComboBox* article = nullptr;   // entries carry the catalogue index; -1 for none
        QLineEdit* pieces = nullptr;
        QLineEdit* color = nullptr;
        QLineEdit* remarks = nullptr;
        QLineEdit* price = nullptr;
        QToolButton* remove = nullptr;
    };

    explicit LaundryOrderDialog(AppContext& context, QWidget* parent = nullptr);

    // Opens the dialog over `parent`; the created deposit, or nothing when it was cancelled.
    static std::optional<LaundryOrder> take(AppContext& context, QWidget* parent);

    // The pieces a text counts: a whole number without a minus sign; 0 otherwise.
    static qint64 countOf(const QString& text);

    CustomerPicker* picker() const { return m_picker; }
    DayField* promisedDay() const { return m_day; }
    SegmentedControl* mode() const { return m_mode; }
    QLineEdit* addressField() const { return m_address; }
    QLineEdit* notesField() const { return m_notes; }
    QLabel* summary() const { return m_summary; }
    QLabel* emptyCatalogHint() const { return m_emptyHint; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* quickProductButton() const { return m_quickProduct; }
    QPushButton* addLineButton() const { return m_addLine; }
    const QList<Line>& lines() const { return m_lines; }
    const std::vector<Product>& catalog() const { return m_catalog; }
    const std::optional<LaundryOrder>& created() const { return m_created; }

    void chooseCustomer(const std::optional<Customer>& customer);
    // Appends a line (no article when `productId` is empty, pieces "1").
    void addLine(const QString& productId = {});
    // The sum of the pieces, and of price × pieces, over the lines that have an article.
    qint64 pieces() const;
    qint64 total() const;
    void save();

private:
    void loadCatalog();
    void fillArticles(const Line& line, const QString& productId);
    const Product* articleOf(const Line& line) const;
    qint64 priceOf(const Line& line) const;
    void refresh();
    void newArticle();
    const AppSession* session() const;

    AppContext& m_context;
    CustomerPicker* m_picker;
    DayField* m_day;
    SegmentedControl* m_mode;
    QLineEdit* m_address;
    QLineEdit* m_notes;
    QLabel* m_summary;
    QLabel* m_emptyHint;
    QPushButton* m_save;
    QPushButton* m_quickProduct = nullptr;
    QPushButton* m_addLine;
    QVBoxLayout* m_lineRows;
    std::optional<Customer> m_customer;
    std::vector<Product> m_catalog;
    QList<Line> m_lines;
    bool m_saving = false;
    std::optional<LaundryOrder> m_created;
};
