#pragma once

// The service lines of a quote or a contract as they are typed: one row per line with its
// service (chosen among the establishment's service products, followed live), an optional
// label, a quantity, a price tax included and, for quotes, a discount. A blank line without a
// service counts for nothing, and a line typed without its service is refused. "Nouvelle prestation"
// creates the service from the line being typed and fills that line. The editor writes
// nothing: inputs() turns the rows into the service's line inputs, estimate() gives the total
// they make.

#include "features/services/domain/service_values.h"

#include "core/database/generated/catalog_tables.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WatchedQuery;
struct AppSession;

class LinesEditor final : public QWidget
{
    Q_OBJECT

public:
    struct Line {
        QWidget* row = nullptr;
        QComboBox* service = nullptr;  // entries carry the product id; the first, empty, is none
        QLineEdit* label = nullptr;
        QLineEdit* quantity = nullptr;
        QLineEdit* price = nullptr;
        QLineEdit* discount = nullptr;  // null without the discount column
        QToolButton* remove = nullptr;
    };

    LinesEditor(AppContext& context, bool showDiscount, QWidget* parent = nullptr);

    // Appends a line: the product (or none), its label, quantity (thousandths, shown by
    // Qty::format), price (blank when absent) and discount (blank when 0).
    void addLine(const QString& productId = {}, const QString& label = {}, qint64 quantity = 1000,
                 std::optional<qint64> price = std::nullopt, qint64 discount = 0);
    const QList<Line>& lines() const { return m_lines; }
    const std::vector<Product>& services() const { return m_services; }
    QPushButton* newServiceButton() const { return m_newService; }

    // The lines that have a service as inputs, or a ValidationException naming the first line
    // that cannot be priced: "Ligne « {a} » : choisissez sa prestation dans le catalogue." for a
    // line with a label or a price but no service (« Ligne {a} » by its number without label),
    // "Ligne « {a} » : quantité, prix ou remise invalide." for an unreadable figure, "Ajoutez au
    // moins une prestation." when no line has a service.
    std::vector<ServiceLineInput> inputs() const;
    // The refusal inputs() would give, shown live in place of a total; empty while it holds or
    // while no line is begun.
    QString refusal() const;
    // Σ quantity × price / 1000 (rounded half away from zero) − discount over the lines with a
    // service, an unreadable field counting 0.
    qint64 estimate() const;

signals:
    // After every change that can move the total (not the label).
    void changed();

private:
    void offer();
    void fill(const Line& line, const QString& productId);
    const Product* serviceOf(const Line& line) const;
    // Something typed on the line beyond its prefilled quantity.
    static bool typed(const Line& line);
    void newService();

    AppContext& m_context;
    bool m_showDiscount;
    QPushButton* m_newService = nullptr;
    QVBoxLayout* m_rows = nullptr;
    WatchedQuery* m_query = nullptr;
    std::vector<Product> m_services;
    QList<Line> m_lines;
};
