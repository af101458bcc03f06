/*
 * Builds the recipe form, keeps its figures live while the user types, and hands the result to
 * RestaurantService. The products are read once in the constructor, and the ingredient lists, the
 * cost and the price work on that copy. Edits to a row or to the dish end in refresh(), which
 * recomputes the cost, the ratio chip and the state of the save button from the widgets. Each row
 * remembers its product in the "wanted" property, because its list is rebuilt whenever the dish
 * changes or a row is added.
 */
#include "features/restaurant/presentation/widgets/recipe_editor.h"

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/presentation/widgets/ratio_chip.h"

#include "features/catalog/data/catalog_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

RecipeEditor::RecipeEditor(AppContext& context, const std::optional<RecipeDetail>& detail, QWidget* parent)
    : StandardDialog(detail ? ::tr(QStringLiteral("Fiche — {a}"), { { QStringLiteral("a"), detail->product.name } })
                            : ::tr(QStringLiteral("Nouvelle fiche technique")),
                     parent)
    , m_context(context)
    , m_detail(detail)
{
    setObjectName(QStringLiteral("recipeEditor"));
    setMinimumWidth(560);
    // Loaded before any list is filled, since the dish choice below and the rows at the end both
    // read m_products.
    runGuarded(parent, [this] {
        std::unique_ptr<WatchedQuery> query(m_context.service<CatalogService>().watchProducts(
            m_context.requireSession().establishment.id, nullptr, QString(), false));
        m_products = CatalogService::productsOf(*query);
    });

    m_dish = new QComboBox(this);
    m_dish->setObjectName(QStringLiteral("dishChoice"));
    // An existing sheet keeps its dish: the list holds that one entry, taken from the detail, so
    // it shows even when the product is not among m_products.
    if (m_detail) {
        m_dish->addItem(m_detail->product.name, m_detail->product.id);
        m_dish->setEnabled(false);
    } else {
        // The blank first entry has an empty id, which chosenDish() reads as no dish, so a new
        // sheet cannot be saved until one is picked. Services and products priced below 1 are not
        // offered.
        m_dish->addItem(QString(), QString());
        for (const Product& product : m_products)
            if (product.salePrice >= 1 && product.productType != QStringLiteral("service"))
                m_dish->addItem(product.name, product.id);
    }
    m_time = new QLineEdit(m_detail && m_detail->recipe && m_detail->recipe->preparationTime
                               ? QString::number(*m_detail->recipe->preparationTime)
                               : QString(),
                           this);
    m_time->setObjectName(QStringLiteral("preparationField"));
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(m_time, 1);
    timeRow->addWidget(new QLabel(QStringLiteral("min"), this));
    auto* form = new QFormLayout;
    form->addRow(::tr(QStringLiteral("Plat vendu *")), m_dish);
    form->addRow(::tr(QStringLiteral("Préparation")), timeRow);

    auto* ingredients = new QLabel(::tr(QStringLiteral("Ingrédients pour une portion")), this);
    QFont bold = ingredients->font();
    bold.setBold(true);
    ingredients->setFont(bold);
    m_rowsLayout = new QVBoxLayout;
    m_addRow = new QPushButton(::tr(QStringLiteral("Ajouter un ingrédient")), this);
    m_addRow->setObjectName(QStringLiteral("addIngredientButton"));
    m_addRow->setProperty("variant", "text");
    m_addRow->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
    m_instructions = new QPlainTextEdit(m_detail && m_detail->recipe ? m_detail->recipe->instructions.value_or(QString()) : QString(), this);
    m_instructions->setObjectName(QStringLiteral("instructionsField"));
    m_instructions->setFixedHeight(m_instructions->fontMetrics().lineSpacing() * 3 + 12);
    m_cost = new QLabel(this);
    m_cost->setObjectName(QStringLiteral("liveCost"));
    m_cost->setFont(bold);
    m_price = new QLabel(this);
    m_ratioBox = new QWidget(this);
    // Creating the layout with the box as parent installs it there; refresh() reaches it through
    // layout() to swap the chip.
    new QHBoxLayout(m_ratioBox);
    m_ratioBox->layout()->setContentsMargins(0, 0, 0, 0);
    auto* costRow = new QHBoxLayout;
    costRow->addWidget(new QLabel(::tr(QStringLiteral("Coût de revient : ")), this));
    costRow->addWidget(m_cost);
    costRow->addStretch(1);
    costRow->addWidget(m_price);
    costRow->addWidget(m_ratioBox);
    m_compositeNote = new QLabel(
        ::tr(QStringLiteral("Le plat deviendra un « produit composé » : à chaque vente, ce sont ses ingrédients qui sortent du stock.")),
        this);
    m_compositeNote->setWordWrap(true);
    // What choosing the dish brings (the note, the price's ratio chip) has its room from the start:
    // the dialog does not grow and "Enregistrer" stays under the mouse.
    QSizePolicy notePolicy = m_compositeNote->sizePolicy();
    notePolicy.setRetainSizeWhenHidden(true);
    m_compositeNote->setSizePolicy(notePolicy);
    // A temporary chip, never shown, gives the height to reserve.
    m_ratioBox->setMinimumHeight(Ratio(1, 2).sizeHint().height());

    body()->addLayout(form);
    body()->addWidget(ingredients);
    body()->addLayout(m_rowsLayout);
    body()->addWidget(m_addRow, 0, Qt::AlignLeft);
    body()->addWidget(new QLabel(::tr(QStringLiteral("Instructions de préparation")), this));
    body()->addWidget(m_instructions);
    body()->addLayout(costRow);
    body()->addWidget(m_compositeNote);

    if (m_detail) {
        m_delete = addButton(::tr(QStringLiteral("Supprimer")), "text", QStringLiteral("deleteButton"));
        m_delete->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
        connect(m_delete, &QPushButton::clicked, this, &RecipeEditor::remove);
    }
    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    setMainButton(m_save);
    setSubmit([this] { return save(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &StandardDialog::submit);
    connect(m_addRow, &QPushButton::clicked, this, [this] { addRow(std::nullopt, QStringLiteral("1")); });
    // The chosen dish may not be its own ingredient, so the rows' lists are rebuilt first. They
    // are rebuilt with signals blocked, hence the explicit refresh().
    connect(m_dish, &QComboBox::currentIndexChanged, this, [this] {
        fillIngredientChoices();
        refresh();
    });

    // The rows come last because addRow() calls refresh(), which uses m_save, the labels and the
    // ratio box. A sheet without ingredients starts with one blank row of quantity 1.
    if (m_detail && !m_detail->ingredients.empty()) {
        for (const RecipeIngredient& ingredient : m_detail->ingredients)
            addRow(ingredient.product.id, Qty::format(ingredient.quantity));
    } else {
        addRow(std::nullopt, QStringLiteral("1"));
    }
    refresh();
}

std::optional<QString> RecipeEditor::chosenDish() const
{
    const QString id = m_dish->currentData().toString();
    return id.isEmpty() ? std::nullopt : std::optional<QString>(id);
}

// Appends one row and wires it. The wanted product is stored as a property rather than selected,
// because the list is still empty here; fillIngredientChoices() selects it once the row is in
// m_rows.
void RecipeEditor::addRow(const std::optional<QString>& productId, const QString& quantity)
{
    auto* widget = new QWidget(this);
    auto* product = new QComboBox(widget);
    product->setObjectName(QStringLiteral("ingredientChoice"));
    product->setProperty("wanted", productId.value_or(QString()));
    auto* amount = new QLineEdit(quantity, widget);
    amount->setObjectName(QStringLiteral("quantityField"));
    amount->setPlaceholderText(::tr(QStringLiteral("ex. 0,25")));
    amount->setFixedWidth(90);
    auto* remove = new QToolButton(widget);
    remove->setObjectName(QStringLiteral("removeIngredientButton"));
    remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));
    remove->setToolTip(::tr(QStringLiteral("Retirer")));
    remove->setAutoRaise(true);
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(product, 1);
    layout->addWidget(amount);
    layout->addWidget(remove);
    m_rowsLayout->addWidget(widget);
    m_rows.push_back({ widget, product, amount, remove });
    connect(amount, &QLineEdit::textChanged, this, &RecipeEditor::refresh);
    // Only a change made through the box lands here, as refills block its signals; "wanted" thus
    // keeps the last real choice.
    connect(product, &QComboBox::currentIndexChanged, this, [this, product] {
        product->setProperty("wanted", product->currentData().toString());
        refresh();
    });
    connect(remove, &QToolButton::clicked, this, [this, widget] {
        // At least one row stays; refresh() also disables the button of a lone row.
        if (m_rows.size() < 2)
            return;
        // The row leaves m_rows before its widgets go, since refresh() and liveCost() follow its
        // pointers. The clicked button is a child of the widget, so deletion waits for the event
        // loop instead of destroying the sender inside its own signal.
        std::erase_if(m_rows, [widget](const Row& row) { return row.widget == widget; });
        widget->hide();
        widget->deleteLater();
        refresh();
    });
    fillIngredientChoices();
    refresh();
}

// Rebuilds every row's list without the current dish and selects the wanted product again. If
// flour is an ingredient and then becomes the dish, its row shows the blank entry; with another
// dish chosen, flour comes back, because "wanted" was not touched.
void RecipeEditor::fillIngredientChoices()
{
    const AppSession* session = m_context.currentSession();
    const std::optional<QString> dish = chosenDish();
    for (const Row& row : m_rows) {
        const QString wanted = row.product->property("wanted").toString();
        // Without the blocker, clear() would emit currentIndexChanged and the row's handler would
        // overwrite "wanted" with an empty id.
        const QSignalBlocker blocker(row.product);
        row.product->clear();
        row.product->addItem(QString(), QString());
        // With no dish chosen, the comparison with an empty optional excludes nothing, so all
        // stockable products are offered.
        for (const Product& product : m_products)
            if (product.isStockable && product.id != dish)
                row.product->addItem(product.name + QStringLiteral(" — ") + formatMoney(session, product.purchasePrice), product.id);
        // findData() returns -1 for an id that is not in the list, which becomes 0, the blank
        // entry.
        row.product->setCurrentIndex(std::max(0, row.product->findData(wanted)));
    }
}

// Rows without a product or with an unreadable quantity count for nothing, so the cost stays
// available while the user is typing.
qint64 RecipeEditor::liveCost() const
{
    qint64 cost = 0;
    for (const Row& row : m_rows) {
        const QString id = row.product->currentData().toString();
        const std::optional<qint64> quantity = Qty::parse(row.quantity->text());
        if (id.isEmpty() || !quantity)
            continue;
        for (const Product& product : m_products)
            if (product.id == id)
                cost += divRoundHalfUp(product.purchasePrice * *quantity, 1000);
    }
    return cost;
}

// Brings all that depends on the rows, the dish and m_saving up to date. It only reads the inputs,
// so it can be called after any change.
void RecipeEditor::refresh()
{
    const AppSession* session = m_context.currentSession();
    for (const Row& row : m_rows)
        row.remove->setEnabled(m_rows.size() > 1);
    const qint64 cost = liveCost();
    m_cost->setText(formatMoney(session, cost));
    const std::optional<QString> dish = chosenDish();
    std::optional<Product> product;
    for (const Product& candidate : m_products)
        if (candidate.id == dish)
            product = candidate;
    // The dish of an existing sheet may be absent from m_products; the detail's own copy then
    // supplies its price.
    if (!product && m_detail && dish == m_detail->product.id)
        product = m_detail->product;
    // takeAt() hands over the layout item without deleting its widget, so both are deleted here.
    // The box holds at most one chip.
    if (QLayoutItem* old = m_ratioBox->layout()->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    if (product) {
        // A promotional price replaces the sale price in the ratio too: a cost of 300 against 1000
        // is 30 %, but with a promotion at 500 it is 60 % and turns red.
        const qint64 price = product->promoPrice.value_or(product->salePrice);
        m_price->setText(::tr(QStringLiteral("Prix : {a}"), { { QStringLiteral("a"), formatMoney(session, price) } }));
        m_ratioBox->layout()->addWidget(new Ratio(cost, price, m_ratioBox));
    } else {
        m_price->clear();
    }
    m_compositeNote->setVisible(product && product->isStockable);
    m_save->setEnabled(dish.has_value() && !m_saving);
}

// Blank and "0" differ: the first gives no time, the second a time of zero minutes.
std::optional<qint64> RecipeEditor::preparationMinutes(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The general message of requireTypedCount() is replaced by one that names the field and its
    // limit; other exceptions pass through.
    try {
        return requireTypedCount(text, maxPreparationMinutes);
    } catch (const ValidationException&) {
        throw ValidationException(::tr(QStringLiteral("« Préparation » : saisissez un nombre de minutes de 0 à {a}."),
                                       { { QStringLiteral("a"), maxPreparationMinutes } }));
    }
}

// Collects the rows, then writes. Rows without a product are skipped whatever their quantity,
// while a chosen product with an unreadable quantity or one below a thousandth stops the save
// before the service is called. The result tells the caller whether the write succeeded.
bool RecipeEditor::save()
{
    const std::optional<QString> dish = chosenDish();
    if (!dish)
        return false;
    std::vector<IngredientLine> lines;
    for (const Row& row : m_rows) {
        const QString id = row.product->currentData().toString();
        if (id.isEmpty())
            continue;
        const std::optional<qint64> quantity = Qty::parse(row.quantity->text());
        if (!quantity || *quantity < 1) {
            showNotice(this, ::tr(QStringLiteral("Quantité invalide sur un ingrédient.")), { .kind = NoticeKind::error });
            return false;
        }
        lines.push_back({ id, *quantity });
    }
    const QString timeText = m_time->text();
    // With the flag set, refresh() keeps the save button disabled during the write, even if
    // something else triggers a refresh meanwhile.
    m_saving = true;
    refresh();
    const AppSession session = m_context.requireSession();
    const bool saved = runGuarded(
        this,
        [&] {
            // The time is parsed inside the guarded call, so a bad entry reaches runGuarded as an
            // exception and saveRecipe() is not called.
            m_context.service<RestaurantService>().saveRecipe(session, *dish, lines, m_instructions->toPlainText(),
                                                              preparationMinutes(timeText));
        },
        ::tr(QStringLiteral("Fiche technique enregistrée.")));
    m_saving = false;
    refresh();
    return saved;
}

void RecipeEditor::remove()
{
    if (!m_detail)
        return;
    // The dialog can be destroyed while the confirmation is open, so the guard is tested before
    // any member is used again, and once more before accept().
    const QPointer<RecipeEditor> guard(this);
    if (!confirm(this, QStringLiteral("Supprimer la fiche"),
                 QStringLiteral("Les prochaines ventes de ce plat ne consommeront plus d'ingrédients."), QStringLiteral("Supprimer"))
        || !guard)
        return;
    const AppSession session = m_context.requireSession();
    runGuarded(this, [&] { m_context.service<RestaurantService>().deleteRecipe(session, m_detail->product.id); });
    if (guard)
        accept();
}
