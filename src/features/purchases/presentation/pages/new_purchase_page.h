#pragma once

// The new purchase order screen: a supplier, its invoice number, a due date, notes and the
// ordered products with their quantities and unit costs (typed as texts, read when a figure is
// shown or the order is saved), and whether the goods arrive now. Saving hands the order to
// PurchaseService::createOrder; on success the screen asks for "/purchases" and opens the new
// purchase's detail dialog.
//
// The product search runs off the interface thread; each request carries a sequence number,
// so an answer that arrives after a newer request's is dropped, and answers arriving after the
// screen closed are ignored.

#include "features/purchases/domain/purchase_values.h"

#include "core/database/generated/catalog_tables.h"
#include "core/utils/money.h"

#include <QDate>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class WatchedQuery;

class NewPurchasePage final : public QWidget
{
    Q_OBJECT

public:
    explicit NewPurchasePage(AppContext& context, QWidget* parent = nullptr);

    struct Line {
        Product product;
        QLineEdit* quantity;
        QLineEdit* cost;
        QLabel* total;
    };

    QComboBox* supplierField() const { return m_supplier; }
    QToolButton* newSupplierButton() const { return m_newSupplier; }
    QLineEdit* invoiceField() const { return m_invoice; }
    QLineEdit* notesField() const { return m_notes; }
    QPushButton* dueDateField() const { return m_dueDateButton; }
    QLineEdit* searchField() const { return m_search; }
    QListWidget* resultsList() const { return m_results; }
    QCheckBox* receiveNowBox() const { return m_receiveNow; }
    QLabel* totalLabel() const { return m_total; }
    QPushButton* saveButton() const { return m_save; }
    const std::vector<Line>& lines() const { return m_lines; }
    const std::vector<Product>& results() const { return m_resultProducts; }
    bool isBusy() const { return m_busy; }
    // How many searches have been answered and shown.
    int searchesShown() const { return m_searchesShown; }

    void selectSupplier(const QString& supplierId);
    void setDueDate(const QDate& day);
    // Enter in the search field: the product of the code typed or scanned, else the only one found.
    void submitSearch();
    // A new line for the product, or one more of it when it has one; the search is emptied.
    void add(const Product& product);
    void removeLine(const QString& productId);
    // « Annuler »: back to the purchases, after a question when lines would be lost.
    void cancel();
    QScrollArea* linesScroll() const { return m_linesScroll; }
    // The inputs of every line, or nothing when any line is invalid.
    std::optional<std::vector<PurchaseLineInput>> inputs() const;
    void submit();
    void runSearch(const QString& text);
    // Shows the answer of search `sequence` unless a newer one has been asked since.
    void deliverSearch(int sequence, std::vector<Product> products);

    // A cost text from minor units: exactly the currency's decimals with "," and no grouping.
    static QString costText(qint64 amountMinor, const Currency& currency);

signals:
    void navigationRequested(const QString& location);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Says why the first unreadable line is refused, over the screen, and puts the keyboard there.
    void refuseLine();
    void showSuppliers();
    void showLines();
    void showResults();
    void refreshTotals();
    void refreshSaveButton();
    void pickDueDate();
    void createSupplier();

    AppContext& m_context;
    Currency m_currency;
    QComboBox* m_supplier = nullptr;
    QToolButton* m_newSupplier = nullptr;
    QLineEdit* m_invoice = nullptr;
    QLineEdit* m_notes = nullptr;
    QPushButton* m_dueDateButton = nullptr;
    std::optional<QDate> m_dueDate;
    QScrollArea* m_linesScroll = nullptr;
    QWidget* m_linesCard = nullptr;
    QVBoxLayout* m_linesLayout = nullptr;
    QCheckBox* m_receiveNow = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_save = nullptr;
    QLineEdit* m_search = nullptr;
    QListWidget* m_results = nullptr;
    WatchedQuery* m_suppliers = nullptr;
    std::vector<Line> m_lines;
    std::vector<Product> m_resultProducts;
    bool m_busy = false;
    bool m_canValidate = false;
    int m_searchSequence = 0;
    int m_searchesShown = 0;
};
