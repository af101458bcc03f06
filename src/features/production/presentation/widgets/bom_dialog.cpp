/*
 * Edits one bill of materials and shows its costs while the user types. The materials live in
 * m_rows, each with its own quantity field and cost label; adding or removing one goes through
 * rebuildRows(), which lays the rows out again and ends in recompute(). recompute() is lenient and
 * counts unreadable figures as zero, whereas save() reads the same fields strictly and stops at
 * the first one it cannot accept. Quantities are whole numbers in thousandths, so 1000 stands for
 * one unit. The dialog closes itself only after the service has returned a saved bill.
 */
#include "features/production/presentation/widgets/bom_dialog.h"

#include "features/production/data/production_service.h"
#include "features/catalog/data/catalog_service.h"
#include "features/catalog/presentation/widgets/product_search_field.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Gives null instead of the std::logic_error of a missing session. The pointer is handed on as it
// is, null included, to the money helpers.
const AppSession* sessionOf(AppContext& context)
{
    try {
        return &context.requireSession();
    } catch (const std::logic_error&) {
        return nullptr;
    }
}

QLabel* secondary(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().secondaryText().name()));
    return label;
}

// Fills the {a} place of a French source text, which keeps the value out of the text that is
// looked up for translation.
QString filled(const QString& french, const QString& a)
{
    return ::tr(french, { { QStringLiteral("a"), a } });
}

} // namespace

QString marginText(const std::optional<qint64>& marginBp)
{
    if (!marginBp)
        return QStringLiteral("—");
    // Basis points are hundredths of a per cent. 1225 becomes 12.25, then 122.5 tenths, which
    // rounds to 123 and reads "12,3 %"; -1225 gives "-12,3 %" in the same way.
    const double percent = static_cast<double>(*marginBp) / 100.0;
    // std::round takes exact ties away from zero.
    const double tenths = std::round(percent * 10.0);
    // QString::number() writes a point whatever the locale, so replacing it is enough to get the
    // comma.
    return QString::number(tenths / 10.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" %");
}

// Creates the fields and total labels before any signal is connected or row added, because
// recompute() writes to all the labels and to the save button.
BomDialog::BomDialog(AppContext& context, const std::optional<BomView>& editing, QWidget* parent)
    : StandardDialog(editing ? filled(QStringLiteral("Nomenclature — {a}"), editing->product.name)
                             : ::tr(QStringLiteral("Nouvelle nomenclature")),
                     parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("bomDialog"));
    setMinimumWidth(640);
    const AppSession* session = sessionOf(m_context);
    try {
        m_products = m_context.database().products().select(
            QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL"),
            { session ? session->establishment.id : QString() }, QStringLiteral("name, rowid"));
    } catch (...) {
        // An empty list while the products cannot be read: the search fields offer nothing.
    }
    // The rows come sorted by name and then rowid, so the cut keeps the first names in a stable
    // order.
    if (m_products.size() > std::size_t(activeProductsLimit))
        m_products.resize(activeProductsLimit);
    // Must be set before a search field is created, since lookUpInCatalogue() reads it at that
    // moment.
    if (session)
        m_establishmentId = session->establishment.id;

    auto* top = new QHBoxLayout;
    // When editing, the product is known from the start and no field to change it is created. For
    // a new bill m_product stays empty, and saving stays disabled, until one is chosen.
    if (editing) {
        m_product = editing->product;
        m_productName = new QLabel(editing->product.name, this);
        QFont bold = m_productName->font();
        bold.setBold(true);
        m_productName->setFont(bold);
        top->addWidget(m_productName, 1);
    } else {
        auto* finished = new ProductSearchField(m_products, ::tr(QStringLiteral("Produit fini *")),
                                                [](const Product& p) { return p.isStockable; }, this);
        finished->setObjectName(QStringLiteral("bomFinishedProduct"));
        lookUpInCatalogue(finished);
        m_productName = new QLabel(this);
        connect(finished, &ProductSearchField::chosen, this, &BomDialog::chooseProduct);
        auto* column = new QVBoxLayout;
        column->addWidget(finished);
        column->addWidget(m_productName);
        top->addLayout(column, 1);
    }
    auto* outputColumn = new QVBoxLayout;
    outputColumn->addWidget(secondary(::tr(QStringLiteral("Pour une quantité de *")), this));
    // A new bill starts with an output of 1000 thousandths, that is one unit.
    m_output = new QLineEdit(editing ? Qty::format(editing->bom.outputQuantity) : Qty::format(1000), this);
    m_output->setObjectName(QStringLiteral("bomOutput"));
    outputColumn->addWidget(m_output);
    top->addLayout(outputColumn);
    body()->addLayout(top);

    auto* heading = new QLabel(::tr(QStringLiteral("Matières et composants")), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    body()->addWidget(heading);
    m_searchSlot = new QVBoxLayout;
    body()->addLayout(m_searchSlot);
    // Needs m_searchSlot, to which the new field adds itself.
    m_materialSearch = newMaterialSearch();
    m_hint = secondary(::tr(QStringLiteral("Ajoutez les matières consommées par le lot.")), this);
    body()->addWidget(m_hint);
    m_rowsLayout = new QVBoxLayout;
    body()->addLayout(m_rowsLayout);

    const QString symbol = currentCurrency(session).symbol;
    auto* costs = new QGridLayout;
    costs->addWidget(secondary(::tr(QStringLiteral("Main-d'œuvre du lot")), this), 0, 0);
    costs->addWidget(secondary(::tr(QStringLiteral("Frais (énergie, emballage…)")), this), 0, 2);
    costs->addWidget(secondary(::tr(QStringLiteral("Mode opératoire, notes")), this), 0, 4);
    m_labor = new QLineEdit(editing ? moneyInput(session, editing->bom.laborCost) : QStringLiteral("0"), this);
    m_overhead = new QLineEdit(editing ? moneyInput(session, editing->bom.overheadCost) : QStringLiteral("0"), this);
    m_notes = new QLineEdit(editing ? editing->bom.notes.value_or(QString()) : QString(), this);
    costs->addWidget(m_labor, 1, 0);
    costs->addWidget(new QLabel(symbol, this), 1, 1);
    costs->addWidget(m_overhead, 1, 2);
    costs->addWidget(new QLabel(symbol, this), 1, 3);
    costs->addWidget(m_notes, 1, 4);
    costs->setColumnStretch(4, 2);
    body()->addLayout(costs);

    m_materialTotal = new QLabel(this);
    m_batchTotal = new QLabel(this);
    m_unitTotal = new QLabel(this);
    m_unitTotal->setFont(bold);
    m_marginLine = new QLabel(this);
    auto* totals = new QHBoxLayout;
    for (QLabel* label : { m_materialTotal, m_batchTotal, m_unitTotal })
        totals->addWidget(label);
    totals->addStretch(1);
    body()->addLayout(totals);
    body()->addWidget(m_marginLine);

    addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("bomCancel"));
    connect(findChild<QPushButton*>(QStringLiteral("bomCancel")), &QPushButton::clicked, this, &QDialog::reject);
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("bomSave"));
    connect(m_save, &QPushButton::clicked, this, &BomDialog::save);

    // Connected only now, so that filling the fields above did not call recompute() before the
    // labels existed.
    for (QLineEdit* field : { m_output, m_labor, m_overhead })
        connect(field, &QLineEdit::textChanged, this, &BomDialog::recompute);
    if (editing)
        for (const auto& [item, material] : editing->lines) {
            // Adds the row at the end of m_rows, which is why back() on the next line is the row
            // of this material.
            addMaterial(material);
            // A stored quantity of zero or less is shown as a blank field, which save() refuses
            // until a figure is typed.
            m_rows.back().quantity->setText(item.quantity > 0 ? Qty::format(item.quantity) : QString());
        }
    // Needed for a bill without rows, where nothing has called it yet: it shows the hint, fills
    // the totals and sets the state of the save button.
    rebuildRows();
}

// Creates the field that adds materials and places it in the search slot. Its filter captures the
// dialog, not copies, so it judges by the product and rows present when it is called.
ProductSearchField* BomDialog::newMaterialSearch()
{
    auto* search = new ProductSearchField(
        m_products, ::tr(QStringLiteral("Ajouter une matière")),
        [this](const Product& p) {
            // Turns down products that are not stocked and the finished product itself; the test
            // below turns down materials that already have a row.
            if (!p.isStockable || (m_product && p.id == m_product->id))
                return false;
            return std::none_of(m_rows.begin(), m_rows.end(), [&](const Row& row) { return row.material.id == p.id; });
        },
        this);
    search->setObjectName(QStringLiteral("bomMaterialSearch"));
    lookUpInCatalogue(search);
    connect(search, &ProductSearchField::chosen, this, &BomDialog::addMaterial);
    m_searchSlot->addWidget(search);
    return search;
}

void BomDialog::lookUpInCatalogue(ProductSearchField* search)
{
    // Without an establishment the field keeps to the products loaded in the constructor.
    if (!m_establishmentId.isEmpty())
        search->setCatalogue(m_context.service<CatalogService>(), m_establishmentId);
}

// The margin line and the save button both depend on m_product, hence the recomputation.
void BomDialog::chooseProduct(const Product& product)
{
    m_product = product;
    m_productName->setText(product.name);
    recompute();
}

// Appends a row with a blank quantity, which counts as zero in the totals. The two widgets start
// as children of the dialog and are moved into a row frame by rebuildRows().
void BomDialog::addMaterial(const Product& material)
{
    auto* quantity = new QLineEdit(this);
    quantity->setPlaceholderText(::tr(QStringLiteral("Quantité *")));
    quantity->setMaximumWidth(110);
    connect(quantity, &QLineEdit::textChanged, this, &BomDialog::recompute);
    m_rows.push_back({ material, quantity, new QLabel(this) });
    rebuildRows();
}

// Ignores an index out of range. The row leaves m_rows before rebuildRows() runs, so its two
// widgets are not rescued from the old frame and go away with it.
void BomDialog::removeRow(int index)
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    m_rows[index].quantity->deleteLater();
    m_rows[index].cost->deleteLater();
    m_rows.erase(m_rows.begin() + index);
    rebuildRows();
}

// Throws away the row frames and builds new ones from m_rows, keeping the quantity fields
// themselves so that typed text survives.
void BomDialog::rebuildRows()
{
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The quantity fields and cost labels live on; only their row frames go.
            for (const Row& row : m_rows) {
                // A field left inside the frame would be destroyed with it, and m_rows would keep
                // a pointer to a deleted widget.
                if (row.quantity->parentWidget() == widget)
                    row.quantity->setParent(this);
                if (row.cost->parentWidget() == widget)
                    row.cost->setParent(this);
            }
            // Hidden at once because deleteLater() waits for the event loop. The delay is needed:
            // the remove button whose click led here can be a child of this very frame.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const AppSession* session = sessionOf(m_context);
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const Row& row = m_rows[i];
        auto* frame = new QWidget(this);
        auto* layout = new QHBoxLayout(frame);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(row.material.name, frame));
        texts->addWidget(secondary(filled(QStringLiteral("Coût d'achat {a} / unité"), formatMoney(session, row.material.purchasePrice)), frame));
        layout->addLayout(texts, 1);
        row.quantity->setParent(frame);
        // setParent() hides a widget, so it has to be shown again explicitly; the same goes for
        // the cost label.
        row.quantity->show();
        layout->addWidget(row.quantity);
        row.cost->setParent(frame);
        row.cost->setMinimumWidth(90);
        row.cost->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.cost->show();
        layout->addWidget(row.cost);
        auto* remove = new QToolButton(frame);
        remove->setIcon(appIcon(AppIconKind::close, AppTheme::light().secondaryText()));
        // The handler looks the row up by material id when clicked and does not depend on the
        // position the row had when its frame was built.
        const QString id = row.material.id;
        connect(remove, &QToolButton::clicked, this, [this, id] {
            // The loop ends with the removal, as m_rows has changed by then.
            for (int j = 0; j < static_cast<int>(m_rows.size()); ++j)
                if (m_rows[j].material.id == id)
                    return removeRow(j);
        });
        layout->addWidget(remove);
        m_rowsLayout->addWidget(frame);
    }
    m_hint->setVisible(m_rows.empty());
    recompute();
}

QLineEdit* BomDialog::rowQuantity(int index) const
{
    return index >= 0 && index < static_cast<int>(m_rows.size()) ? m_rows[index].quantity : nullptr;
}

// Recalculates the costs, the margin and the state of the save button from the texts in the
// fields. Blank or unreadable figures count as zero, so the totals stay live in the middle of
// typing.
void BomDialog::recompute()
{
    const AppSession* session = sessionOf(m_context);
    qint64 material = 0;
    for (const Row& row : m_rows) {
        const qint64 cost = lineValue(Qty::parse(row.quantity->text()).value_or(0), row.material.purchasePrice);
        row.cost->setText(formatMoney(session, cost));
        material += cost;
    }
    const qint64 batch = material + parseMoney(session, m_labor->text()).value_or(0)
                         + parseMoney(session, m_overhead->text()).value_or(0);
    const std::optional<qint64> output = Qty::parse(m_output->text());
    // Stays empty without a positive output, which avoids a division by zero and shows a dash.
    // Otherwise the factor 1000 turns thousandths into units: a batch of 4500 for an output of
    // 2000 gives 4500000 / 2000 = 2250 per unit, and 1000 for 3000 gives 333.
    std::optional<qint64> unit;
    if (output && *output > 0)
        unit = divRoundHalfUp(batch * 1000, *output);
    m_materialTotal->setText(filled(QStringLiteral("Matières {a}"), formatMoney(session, material)));
    m_batchTotal->setText(filled(QStringLiteral("Coût du lot {a}"), formatMoney(session, batch)));
    m_unitTotal->setText(filled(QStringLiteral("Coût unitaire {a}"), unit ? formatMoney(session, *unit) : QStringLiteral("—")));
    m_marginLine->setVisible(m_product.has_value());
    if (m_product)
        m_marginLine->setText(::tr(QStringLiteral("Prix public {a} · marge {b}"),
                                   { { QStringLiteral("a"), formatMoney(session, m_product->salePrice) },
                                     { QStringLiteral("b"), marginText(unit ? marginBpOf(*m_product, *unit) : std::nullopt) } }));
    // Testing m_saving here keeps a recomputation during a save from enabling the button again.
    // Invalid quantities do not disable it; save() reports those with a notice.
    m_save->setEnabled(!m_saving && m_product.has_value() && !m_rows.empty());
}

// Holds three texts, or four once a product is known. isVisibleTo() lets the margin line count
// even while the dialog itself is not shown.
QStringList BomDialog::totals() const
{
    QStringList texts { m_materialTotal->text(), m_batchTotal->text(), m_unitTotal->text() };
    if (m_marginLine->isVisibleTo(const_cast<BomDialog*>(this)))
        texts << m_marginLine->text();
    return texts;
}

void BomDialog::save()
{
    // Repeats the conditions of the save button because this method is public and can be called
    // without it, and also refuses once a bill has been saved.
    if (m_saving || m_saved || !m_product || m_rows.empty())
        return;
    const AppSession* session = sessionOf(m_context);
    // A blank cost is none; a typed one that is no amount is refused rather than saved as 0.
    const auto typedCost = [session](const QLineEdit* field) {
        return field->text().trimmed().isEmpty() ? 0 : requireTypedMoney(session, field->text());
    };
    // The draft names the bill by its product; no bill id is set here, even when editing.
    BomDraft draft { .productId = m_product->id, .notes = m_notes->text() };
    for (const Row& row : m_rows) {
        const std::optional<qint64> quantity = Qty::parse(row.quantity->text());
        // Stricter than recompute(): a blank, unreadable, zero or negative quantity stops the save
        // and names the material.
        if (!quantity || *quantity <= 0) {
            showNotice(this, filled(QStringLiteral("Quantité invalide pour « {a} »."), row.material.name), { .kind = NoticeKind::error });
            return;
        }
        draft.lines.push_back({ row.material.id, *quantity });
    }
    const std::optional<qint64> output = Qty::parse(m_output->text());
    // The smallest output accepted is 1, a thousandth of a unit.
    if (!output || *output < 1) {
        showNotice(this, ::tr(QStringLiteral("Quantité produite invalide.")), { .kind = NoticeKind::error });
        return;
    }
    draft.outputQuantity = *output;
    // Reads both costs inside runGuarded(), labour first, so a refused figure yields no pair and
    // the save stops with the dialog still open and its texts kept.
    const std::optional<std::pair<qint64, qint64>> costs =
        runGuarded(this, [&] { return std::pair { typedCost(m_labor), typedCost(m_overhead) }; });
    if (!costs)
        return;
    draft.laborCost = costs->first;
    draft.overheadCost = costs->second;

    // A second click while the service runs must not save the same bill twice.
    m_saving = true;
    m_save->setEnabled(false);
    // The dialog may be gone when the guarded call returns, and no member may be touched in that
    // case.
    QPointer<BomDialog> self(this);
    const std::optional<ProductionBom> saved = runGuarded(
        this, [&] { return m_context.service<ProductionService>().saveBom(m_context.requireSession(), draft); },
        ::tr(QStringLiteral("Nomenclature enregistrée.")));
    if (!self)
        return;
    // Cleared after success and failure alike, before recompute(), which then enables the button
    // again so that a failed save can be retried.
    m_saving = false;
    recompute();
    if (saved) {
        // Set before accept(), so that code reacting to the closing already finds the bill in
        // saved().
        m_saved = saved;
        accept();
    }
}
