#pragma once

// The laundry screen: the establishment's deposits in four tabs, a search field that also takes
// the tags a barcode scanner types (Enter on a tag opens its deposit), the deposit lines painted
// in a view over the watched deposits (no widget per deposit) with their late mark, balance and
// WhatsApp control, and the new-deposit button, after which the tags
// print by themselves when the labels printer prints automatically. The list follows the
// database; the tab and the search text are the run's LaundryFilter, kept between visits, while
// the field starts empty at each visit. The screen writes nothing itself.

#include "features/laundry/domain/laundry_values.h"

#include "shared/widgets/card_line.h"
#include "shared/widgets/watched_table_model.h"

#include <QWidget>

#include <vector>

class AppContext;
class ListTable;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class SegmentedControl;
class WatchedQuery;

class LaundryPage final : public QWidget
{
    Q_OBJECT

public:
    explicit LaundryPage(AppContext& context, QWidget* parent = nullptr);

    SegmentedControl* tabs() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearButton() const { return m_clear; }
    // Null without "laundry.create".
    QPushButton* newButton() const { return m_newButton; }
    const std::vector<LaundryOrderView>& views() const;
    ListTable* list() const { return m_list; }
    // Title and subtitle (and the rest, when shown) of each line, as shown.
    QStringList rowTexts() const;
    // Whether each line is drawn late (in the error colour).
    QList<bool> lateRows() const;
    bool showsEmptyState() const;
    QString failureText() const;

    // The tag lookup run by Enter in the search field.
    void openTag(const QString& text);
    void openOrder(const QString& orderId);
    void newDeposit();

private:
    void backToScan();
    void watch();
    void rebuild();
    CardLine lineOf(const LaundryOrderView& view, const QString& today) const;
    void sendReady(int row);

    AppContext& m_context;
    LaundryFilter& m_filter;
    QPushButton* m_newButton = nullptr;
    SegmentedControl* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    QToolButton* m_clear = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    ListTable* m_list = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<LaundryOrderView>* m_model = nullptr;
};
