#pragma once

// "Catégories préparées au bar": the establishment's product categories (deleted ones aside,
// inactive ones included) with a tick for those prepared at the bar; the others are prepared in
// the kitchen. "Enregistrer" stores the choice (RestaurantService::setBarCategories) and closes;
// a refusal leaves the dialog open as it was. Ids of categories no longer listed are kept.

#include "shared/widgets/standard_dialog.h"

#include <QSet>
#include <QStringList>

class AppContext;
class QCheckBox;
class QPushButton;

class BarCategoriesDialog final : public StandardDialog
{
    Q_OBJECT

public:
    BarCategoriesDialog(AppContext& context, QWidget* parent);

    const QSet<QString>& selection() const { return m_selection; }
    QCheckBox* categoryBox(const QString& categoryId) const;
    QPushButton* saveButton() const { return m_save; }

private:
    bool save();

    AppContext& m_context;
    QSet<QString> m_selection;
    QStringList m_order;  // the selection's ids as read, then as ticked
    QList<QCheckBox*> m_boxes;
    QPushButton* m_save = nullptr;
};
