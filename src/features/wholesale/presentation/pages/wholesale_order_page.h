#pragma once

// The wholesale order screen: the customer whose price list applies, the lines by unit or by
// packaging added from the product search or a scanned code, repriced by the service on every
// change, and the validation through the payment dialog into one sale (made from the dialog,
// still open: a refusal shows over it and keeps the amounts typed).

#include "features/wholesale/domain/wholesale_values.h"

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
struct AppSession;
class CustomerPicker;
class ProductSearchField;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class WatchedQuery;

class WholesaleOrderPage final : public QWidget
{
    Q_OBJECT

public:
    explicit WholesaleOrderPage(AppContext& context, QWidget* parent = nullptr);

    // One order line with its editors; the texts are read as they stand at each reprice.
    struct Line {
        Product product;
        std::optional<ProductPackaging> pack;
        QWidget* row = nullptr;
        QLabel* detail = nullptr;
        QLabel* stock = nullptr;  // what the shop holds, for a stockable product
        QComboBox* unit = nullptr;
        QLineEdit* quantity = nullptr;
        QLineEdit* unitPrice = nullptr;
        QLabel* total = nullptr;

        WholesaleLineInput input(const AppSession* session) const;
    };

    void selectCustomer(const Customer& customer);
    // Adds the product, in `pack` or else its default (then smallest) packaging.
    void add(const Product& product, const std::optional<ProductPackaging>& pack = std::nullopt);
    void scanCode(const QString& text);
    void removeLine(int index);
    void reprice();
    void validate();
    // After a recorded order: says it is recorded and offers to prepare its delivery note at
    // once, in one question (no notice is left under it).
    void offerDeliveryNote(const Sale& sale);

    const std::vector<Line>& lines() const { return m_lines; }
    const std::vector<PricedWholesaleLine>& priced() const { return m_priced; }
    QString listHint() const;
    QString errorText() const;
    QString totalText() const;
    QLineEdit* scanField() const { return m_scan; }
    QLineEdit* notesField() const { return m_notes; }
    QPushButton* validateButton() const { return m_validate; }
    ProductSearchField* productSearch() const { return m_search; }
    bool showsEmptyState() const;
    // Where the keyboard goes back after a dialog: the scan field when the last line came from
    // the scanner, else the product search.
    QWidget* entryField() const;

private:
    void loadCatalogue();
    void rebuildSearch();
    std::vector<ProductPackaging> packagingsOf(const QString& productId) const;
    void showPriced();
    void refreshState();

    AppContext& m_context;
    std::optional<Customer> m_customer;
    std::optional<PriceList> m_list;
    std::vector<Line> m_lines;
    std::vector<PricedWholesaleLine> m_priced;
    std::optional<QString> m_error;
    bool m_busy = false;
    bool m_scanning = false;

    WatchedQuery* m_products = nullptr;
    WatchedQuery* m_packagings = nullptr;
    std::vector<Product> m_active;
    CustomerPicker* m_picker = nullptr;
    QLabel* m_listHint = nullptr;
    QHBoxLayout* m_searchRow = nullptr;
    ProductSearchField* m_search = nullptr;
    QLineEdit* m_scan = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLineEdit* m_notes = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_validate = nullptr;
};
