/*
 * Lists the establishment's categories with a switch each and lets the user add one. The list is
 * drawn from a watched query owned by the dialog: a switch or the add button only calls
 * ExpenseService, and showCategories rebuilds all rows when the query reports new results.
 */
#include "features/expenses/presentation/widgets/expense_categories_dialog.h"

#include "features/expenses/data/expense_service.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

// The layout is built on m_list, so m_list must stay declared before m_listLayout in the class.
ExpenseCategoriesDialog::ExpenseCategoriesDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Catégories de dépenses")), parent)
    , m_context(context)
    , m_query(context.service<ExpenseService>().watchCategories(context.requireSession().establishment.id, false, this))
    , m_list(new QWidget)
    , m_listLayout(new QVBoxLayout(m_list))
{
    setObjectName(QStringLiteral("expenseCategoriesDialog"));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("categoriesScroll"));
    scroll->setFixedSize(420, 420);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // m_list was created without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(m_list);
    m_listLayout->setContentsMargins(0, 0, 8, 0);
    m_listLayout->setSpacing(2);
    body()->addWidget(scroll);

    QPushButton* add = addButton(::tr(QStringLiteral("Nouvelle catégorie")), "text", QStringLiteral("newCategoryButton"));
    add->setIcon(appIcon(AppIconKind::add, palette().color(QPalette::ButtonText)));
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "filled", QStringLiteral("closeButton"));
    connect(add, &QPushButton::clicked, this, &ExpenseCategoriesDialog::createCategory);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_query, &WatchedQuery::resultsChanged, this, &ExpenseCategoriesDialog::showCategories);
    showCategories();
}

// Throws away all rows and builds them again, once at opening and then at each change of the
// results.
void ExpenseCategoriesDialog::showCategories()
{
    // takeAt hands the layout item to the caller, hence the delete below, which leaves the widget
    // itself alone. The closing stretch is an item without a widget, hence the test.
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        // Later: the row of a switch just toggled may be the sender of the change being handled.
        if (QWidget* widget = item->widget()) {
            // Hidden at once, since deletion waits for the event loop and the old row would
            // otherwise show through the new ones.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const ExpenseCategory& category : ExpenseService::categoriesOf(*m_query)) {
        auto* row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("categoryRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 6, 4, 6);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new QLabel(category.name, row);
        name->setObjectName(QStringLiteral("categoryName"));
        texts->addWidget(name);
        if (!category.isActive) {
            auto* inactive = new QLabel(::tr(QStringLiteral("Désactivée")), row);
            inactive->setObjectName(QStringLiteral("categoryInactive"));
            inactive->setProperty("role", "caption");
            texts->addWidget(inactive);
        }
        layout->addLayout(texts, 1);
        auto* toggle = new QCheckBox(row);
        toggle->setObjectName(QStringLiteral("categorySwitch"));
        toggle->setAccessibleName(category.name);
        // Set before toggled is connected; in the other order, drawing an active category would
        // itself call setCategoryActive.
        toggle->setChecked(category.isActive);
        layout->addWidget(toggle);
        // The lambda needs its own copy, as the category belongs to a list that ends with this
        // loop.
        const QString id = category.id;
        connect(toggle, &QCheckBox::toggled, this, [this, id](bool active) {
            runGuarded(this, [&] {
                m_context.service<ExpenseService>().setCategoryActive(m_context.requireSession(), id, active);
            });
        });
        m_listLayout->addWidget(row);
    }
    // Takes the spare height so that a few rows stay at the top.
    m_listLayout->addStretch(1);
}

void ExpenseCategoriesDialog::createCategory()
{
    const QPointer<ExpenseCategoriesDialog> self(this);
    const std::optional<QString> name = promptText(this, QStringLiteral("Nouvelle catégorie"), QStringLiteral("Nom"));
    // The dialog may have been destroyed while the prompt was open, so self is checked before any
    // member is used.
    if (!self || !name)
        return;
    runGuarded(this, [&] { m_context.service<ExpenseService>().createCategory(m_context.requireSession(), *name); },
               ::tr(QStringLiteral("Catégorie créée.")));
}
