#pragma once

// Creating a service product on the spot, from the screen that needs it (a laundry deposit, a
// quote line, the service catalogue): a small dialog asks a designation, a price tax included
// and a tax rate, and the catalogue service creates the product like any other.

#include "features/catalog/data/catalog_service.h"

#include "core/database/generated/catalog_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <optional>

class AppContext;
class QLineEdit;
class QPushButton;
struct AppSession;

// The product the dialog's texts describe: a service (not stockable, no purchase price) named
// `name` trimmed, at `price` in the session's currency and `tax` percent (blank is 0, 0 to 100,
// comma or point). Nothing when the price is blank or unreadable (more decimals than the
// currency has included) or the tax is not such a percentage. The name is left to the catalogue
// service to check.
std::optional<ProductDraft> quickServiceDraft(const AppSession* session, const QString& name, const QString& price,
                                              const QString& tax);

class QuickServiceDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `title` and `hint` are French texts, translated here; the tax field starts at `taxBp`.
    QuickServiceDialog(const AppSession* session, const QString& title, const QString& hint, QWidget* parent,
                       qint64 taxBp = 0);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* priceField() const { return m_price; }
    QLineEdit* taxField() const { return m_tax; }
    QPushButton* createButton() const { return m_create; }

private:
    QLineEdit* m_name;
    QLineEdit* m_price;
    QLineEdit* m_tax;
    QPushButton* m_create;
};

// Shows the dialog over `place`, its tax at the shop's default rate, and creates the product
// through CatalogService (no success notice). Texts that do not read ("Prix ou taxe invalide.")
// and the catalogue's refusals are shown over the dialog, which stays open with the typing.
// Nothing on "Annuler" or when `place` went away. The fields start with `name` and `price`
// (what a line being typed already holds).
std::optional<Product> quickServiceProduct(AppContext& context, QWidget* place,
                                           const QString& title = QStringLiteral("Nouvelle prestation"),
                                           const QString& hint = {}, const QString& name = {}, const QString& price = {});
