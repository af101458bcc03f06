#pragma once

// The quotes screen: the establishment's quotes under a status filter and a search (both kept
// for the run in QuoteFilter), each line with its customer, dates, expiry mark, total and status
// chip; a line opens the quote's detail, and "Nouveau devis" the editor, then the new quote's
// detail. The list follows the database; the screen writes nothing itself.

#include "features/services/domain/service_values.h"

#include <QWidget>

#include <utility>
#include <vector>

class AppContext;
class ListTable;
class QComboBox;
class QLineEdit;
class QPushButton;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

using QuoteRow = std::pair<ServiceQuote, Customer>;

class QuotesPage final : public QWidget
{
    Q_OBJECT

public:
    explicit QuotesPage(AppContext& context, QWidget* parent = nullptr);

    QComboBox* statusFilter() const { return m_status; }
    QLineEdit* searchField() const { return m_search; }
    // Null without "services.create".
    QPushButton* newButton() const { return m_newButton; }
    ListTable* list() const { return m_list; }
    // The quotes on view, in list order.
    std::vector<QuoteRow> rows() const;
    // The subtitle of each line as shown.
    QStringList subtitles() const;

    void openQuote(const QString& quoteId);
    void newQuote();

private:
    void watch();

    AppContext& m_context;
    QuoteFilter& m_filter;
    QComboBox* m_status = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_newButton = nullptr;
    ListTable* m_list = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<QuoteRow>* m_model = nullptr;
};
