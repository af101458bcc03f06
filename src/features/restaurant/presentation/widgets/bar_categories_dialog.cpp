/*
 * Lets the user tick which product categories belong to the bar. The constructor loads the saved
 * choice and the category list, then builds one tick box per category. A toggle updates both a
 * set, used for lookups, and a list, which is what gets stored. Nothing is written to the service
 * until the save button runs save() through the dialog's submit step.
 */
#include "features/restaurant/presentation/widgets/bar_categories_dialog.h"

#include "features/restaurant/data/restaurant_service.h"

#include "features/catalog/data/catalog_service.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/run_guarded.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

BarCategoriesDialog::BarCategoriesDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Catégories préparées au bar")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("barCategoriesDialog"));
    setFixedWidth(400);
    std::vector<Category> categories;
    // Runs on the parent because this dialog is not yet on screen to carry an error notice.
    runGuarded(parent, [&] {
        const AppSession& session = m_context.requireSession();
        m_selection = m_context.service<RestaurantService>().barCategories(session.establishment.id);
        std::unique_ptr<WatchedQuery> query(m_context.service<CatalogService>().watchCategories(session.establishment.id, nullptr));
        categories = CatalogService::categoriesOf(*query);
    });
    // The list starts with all the saved ids, including those that get no box below. No toggle can
    // remove these, so saving writes them back. A set has no fixed order, so neither do these
    // first ids.
    m_order = QStringList(m_selection.begin(), m_selection.end());
    if (categories.empty()) {
        body()->addWidget(new QLabel(::tr(QStringLiteral("Aucune catégorie de produits.")), this));
    } else {
        body()->addWidget(new QLabel(::tr(QStringLiteral("Les autres catégories sont préparées en cuisine.")), this));
        auto* list = new QWidget(this);
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        for (const Category& category : categories) {
            auto* box = new QCheckBox(category.name, list);
            box->setObjectName(QStringLiteral("barCategoryBox"));
            box->setProperty("categoryId", category.id);
            // Set before the connection, so that showing the saved state does not run the handler.
            box->setChecked(m_selection.contains(category.id));
            connect(box, &QCheckBox::toggled, this, [this, id = category.id](bool checked) {
                if (checked) {
                    m_selection.insert(id);
                    if (!m_order.contains(id))
                        m_order << id;
                } else {
                    m_selection.remove(id);
                    m_order.removeAll(id);
                }
            });
            rows->addWidget(box);
            m_boxes << box;
        }
        rows->addStretch(1);
        auto* scroll = new QScrollArea(this);
        scroll->setWidget(list);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMaximumHeight(400);
        // 30 pixels a row plus 8, up to the maximum: 5 boxes give 158, while 14 would give 428 and
        // are held at 400, the rest being scrolled.
        scroll->setMinimumHeight(std::min(400, 30 * int(m_boxes.size()) + 8));
        body()->addWidget(scroll);
    }
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);
    setSubmit([this] { return save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &StandardDialog::submit);
}

QCheckBox* BarCategoriesDialog::categoryBox(const QString& categoryId) const
{
    for (QCheckBox* box : m_boxes)
        if (box->property("categoryId").toString() == categoryId)
            return box;
    return nullptr;
}

bool BarCategoriesDialog::save()
{
    // The session is asked for again at the moment of saving. A false result goes back to the
    // submit step, which then leaves the dialog open with its ticks.
    return runGuarded(this, [this] { m_context.service<RestaurantService>().setBarCategories(m_context.requireSession(), m_order); });
}
