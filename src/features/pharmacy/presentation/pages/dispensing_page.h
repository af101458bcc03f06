#pragma once

// "Délivrance": the pharmacy's counter. On the left, the search (trade name, DCI, barcode) over
// the watched medicine list of the counter; on the right, the prescription line, the cart, the
// total and "Vider", "Délivrer et encaisser" and "Ordonnances délivrées".
//
//   - Enter in the search acts on the list read for exactly the text in the field: when the list
//     on view is for an older text (a scanner types faster than the search follows), the list
//     for the field's text is read at once. Exactly one medicine: it is added and the field
//     emptied; otherwise nothing changes. The focus stays in the field.
//   - "Délivrer et encaisser": a cart with prescription-only lines and no entry opens the
//     prescription dialog first (cancelled: no checkout); then the payment dialog; then the
//     dispensing through runGuarded. A refusal keeps the cart; a success clears it and opens
//     the sale's detail with the change to give back.
//   - Every step after a dialog checks that the counter is still shown.

#include "features/pharmacy/application/dispensing_counter.h"
#include "features/pharmacy/domain/pharmacy_models.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class MedicineListModel;
class QLabel;
class QListView;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class SearchField;
class WatchedQuery;

class DispensingPage final : public QWidget
{
    Q_OBJECT

public:
    explicit DispensingPage(AppContext& context, QWidget* parent = nullptr);

    DispensingCounter& counter() { return m_counter; }
    SearchField* searchField() const { return m_search; }
    QListView* resultsView() const { return m_results; }
    // The text the list on view was read for, and its rows.
    const QString& listedText() const { return m_listedText; }
    const std::vector<MedicineRow>& results() const;
    bool showsEmptyState() const;
    QString failureText() const;

    QLabel* prescriptionTitle() const { return m_rxTitle; }
    QLabel* prescriptionSubtitle() const { return m_rxSubtitle; }
    QLabel* prescriptionIcon() const { return m_rxIcon; }
    QPushButton* prescriptionButton() const { return m_rxButton; }
    QLabel* totalLabel() const { return m_total; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* checkoutButton() const { return m_checkout; }
    QPushButton* prescriptionsButton() const { return m_prescriptions; }
    // The shown text of each cart line ("name" then "price × quantity" then the amount).
    QStringList lineTexts() const;
    // True when the prescription line's icon is red (listed lines and no entry).
    bool prescriptionAlarm() const;

    void addRow(const MedicineRow& row);
    void enter();
    void editQuantity(int index);
    void minus(int index);
    void plus(int index);
    void editPrescription();
    void checkout();
    void showEquivalents(const MedicineRow& row);

private:
    void search(const QString& text);
    void showResults();
    void showFailure(const QString& text);
    void refreshCart();
    QString price(const Product& product) const;

    AppContext& m_context;
    DispensingCounter m_counter;
    SearchField* m_search;
    QStackedWidget* m_stack;
    QListView* m_results;
    MedicineListModel* m_model;
    QWidget* m_empty;
    QLabel* m_failure;
    QPointer<WatchedQuery> m_query;
    QString m_listedText;
    QLabel* m_rxIcon;
    QLabel* m_rxTitle;
    QLabel* m_rxSubtitle;
    QPushButton* m_rxButton;
    QVBoxLayout* m_lines;
    QScrollArea* m_linesScroll;
    QWidget* m_noLines;
    QLabel* m_total;
    QPushButton* m_clear;
    QPushButton* m_checkout;
    QPushButton* m_prescriptions;
    QStringList m_lineTexts;
};
