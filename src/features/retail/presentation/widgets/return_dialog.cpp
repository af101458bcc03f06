/*
 * Records a customer return against one sale, and shows a recorded return in a second, read-only
 * dialog. The sale comes from the caller or from the number search; loadSale fetches it with its
 * lines and buildSale draws the form once. Each change of a quantity runs refresh, which derives
 * the amount, the message and the button states from the members. m_items, m_quantityFields and
 * m_restockBoxes share one index per sale line. The amount on screen is an estimate: record sends
 * the lines to the service and reports the figures that come back.
 */
#include "features/retail/presentation/widgets/return_dialog.h"

#include "features/inventory/data/product_units.h"
#include "features/sales/data/sales_service.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/screen_room.h"
#include "shared/widgets/session_money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString dateFormat = QStringLiteral("dd/MM/yyyy HH:mm");

// Takes the locale at each call, so a dialog opened after a language change uses the new one.
QString dateText(const QDateTime& at) { return QLocale(I18n::localeName()).toString(at, dateFormat); }

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().outlineVariant().name()));
    return line;
}

// Used for headings and cells alike: giving both the same width keeps a grid column lined up.
// Vertical centring is added to the caller's alignment.
QLabel* fixedLabel(const QString& text, int width, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(width);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

} // namespace

ReturnDialog::ReturnDialog(AppContext& context, const std::optional<QString>& saleId, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Retour client")), parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("returnDialog"));
    setHeadingIcon(appIcon(AppIconKind::returnForm, AppTheme::light().primary()), 32);

    auto* content = new QWidget;
    content->setFixedWidth(640);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // With a sale given, neither the search row nor its field is created, so later code tests both
    // pointers before using them.
    if (!saleId) {
        m_searchRow = new QWidget(content);
        auto* row = new QHBoxLayout(m_searchRow);
        row->setContentsMargins(0, 0, 0, 0);
        m_searchField = new QLineEdit(m_searchRow);
        m_searchField->setObjectName(QStringLiteral("returnSearchField"));
        m_searchField->setPlaceholderText(::tr(QStringLiteral("N° du ticket ou de la facture")));
        m_searchField->setAccessibleName(m_searchField->placeholderText());
        m_searchField->addAction(appIcon(AppIconKind::search, AppTheme::light().secondaryText()), QLineEdit::LeadingPosition);
        row->addWidget(m_searchField, 1);
        auto* find = new QPushButton(::tr(QStringLiteral("Rechercher")), m_searchRow);
        find->setObjectName(QStringLiteral("returnSearchButton"));
        row->addWidget(find);
        layout->addWidget(m_searchRow);
        connect(m_searchField, &QLineEdit::returnPressed, this, &ReturnDialog::search);
        connect(find, &QPushButton::clicked, this, &ReturnDialog::search);
        // Enter in the number field runs the search, and only that: no button of the dialog takes
        // Enter for itself, so the one that gets the focus once the search row is gone never
        // closes the dialog.
        find->setAutoDefault(false);
    }

    m_messageLabel = new QLabel(content);
    m_messageLabel->setObjectName(QStringLiteral("returnMessage"));
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    m_messageLabel->hide();
    layout->addWidget(m_messageLabel);

    // Stays empty and hidden until buildSale fills it, so the dialog opens small when a number has
    // to be searched first.
    m_saleBox = new QWidget(content);
    m_saleLayout = new QVBoxLayout(m_saleBox);
    m_saleLayout->setContentsMargins(0, 0, 0, 0);
    m_saleLayout->setSpacing(8);
    m_saleBox->hide();
    layout->addWidget(m_saleBox);
    layout->addStretch(1);

    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setMinimumWidth(660);
    m_scroll->setMinimumHeight(120);
    body()->addWidget(m_scroll);

    m_close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    m_validate = addButton(::tr(QStringLiteral("Valider le retour")), "filled", QStringLiteral("validateReturnButton"));
    m_validate->setIcon(appIcon(AppIconKind::checkCircle, Qt::white));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_validate, &QPushButton::clicked, this, &ReturnDialog::record);
    m_close->setAutoDefault(false);
    m_validate->setAutoDefault(false);

    // Silent read: without methods, a return that needs a refund is refused by the service.
    try {
        // Has to come before loadSale: buildSale fills the method box from m_methods and does not
        // read them again.
        m_methods = m_context.service<SalesService>().paymentMethods(m_context.requireSession().establishment.id);
    } catch (...) {
    }
    if (saleId)
        loadSale(*saleId);
    // Sets the first state of the message, the amount and the buttons, whether or not a sale was
    // loaded. loadSale does not call it.
    refresh();
    if (m_searchField)
        m_searchField->setFocus();
}

// Values each line through the service's own rule after limiting the quantity to what is left.
// With 5 sold and 2 already returned, 3 remain: a typed 4 counts as 3 and a typed -1 as 0. Lines
// without a matching quantity add nothing.
qint64 ReturnDialog::estimate(const std::vector<ReturnableItem>& items, const std::vector<qint64>& quantities)
{
    qint64 total = 0;
    for (std::size_t i = 0; i < items.size() && i < quantities.size(); ++i) {
        // The floor of 0 also keeps the bounds of the clamp below in order, since std::clamp needs
        // its low bound not above its high one.
        const qint64 remaining = std::max<qint64>(items[i].item.quantity - items[i].alreadyReturned, 0);
        total += ReturnService::valueOfReturn(items[i], std::clamp<qint64>(quantities[i], 0, remaining)).amount;
    }
    return total;
}

// A lenient reading for the live amount: text that is no quantity counts as 0 while the user is
// typing. record reads the same fields strictly.
qint64 ReturnDialog::typedQuantity(std::size_t index) const
{
    if (index >= m_quantityFields.size())
        return 0;
    return Qty::parse(m_quantityFields[index]->text()).value_or(0);
}

qint64 ReturnDialog::currentEstimate() const
{
    std::vector<qint64> quantities;
    for (std::size_t i = 0; i < m_quantityFields.size(); ++i)
        quantities.push_back(typedQuantity(i));
    return estimate(m_items, quantities);
}

void ReturnDialog::search()
{
    // One sale per dialog: buildSale appends to the layout and to the field lists, so a second
    // search would add a second form below the first.
    if (m_sale)
        return;
    std::optional<Sale> found;
    try {
        found = m_context.service<ReturnService>().findSale(m_context.requireSession().establishment.id,
                                                             m_searchField->text());
    } catch (...) {
    }
    if (!found) {
        m_message = ::tr(QStringLiteral("Vente introuvable : saisissez le numéro complet ou ses derniers chiffres."));
        // The search row stays in place, so another number can be tried at once.
        refresh();
        return;
    }
    loadSale(found->id);
    refresh();
    // The keyboard goes on to the first line that can be brought back.
    for (QLineEdit* quantity : m_quantityFields) {
        // A cancelled sale or one fully returned has no enabled field, and the focus is then left
        // where it is.
        if (quantity->isEnabled()) {
            quantity->setFocus();
            break;
        }
    }
}

void ReturnDialog::loadSale(const QString& saleId)
{
    try {
        ReturnService& service = m_context.service<ReturnService>();
        const std::optional<Sale> sale = service.sale(saleId);
        if (!sale)
            return;
        // The lines are read before m_sale is set. The rest of the dialog takes a set m_sale to
        // mean that the sale and its lines are loaded, so a throw here must leave it empty.
        m_items = service.returnableItems(sale->id);
        m_sale = sale;
    } catch (...) {
        return;
    }
    // The message is also the lock: buildSale takes its absence to mean that quantities may be
    // typed, and refresh keeps the validation off while it is set. It must therefore be decided
    // before buildSale. For an open sale this also clears an earlier "not found".
    m_message = SaleStatus::isOpen(m_sale->status) ? std::nullopt : std::optional<QString>(::tr(QStringLiteral("Cette vente est annulée : aucun retour possible.")));
    if (m_searchRow)
        m_searchRow->hide();
    buildSale();
}

// Needs m_sale, m_items, m_methods and m_message in their final state, and runs once per dialog.
// It leaves the amount labels without text; the refresh that follows loadSale in both callers
// fills them.
void ReturnDialog::buildSale()
{
    const AppSession& session = m_context.requireSession();
    const AppTheme theme = AppTheme::light();
    QWidget* box = m_saleBox;

    auto* heading = new QHBoxLayout;
    auto* icon = new QLabel(box);
    icon->setPixmap(appIcon(AppIconKind::receipt, theme.primary()).pixmap(24, 24));
    heading->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* number = new QLabel(m_sale->invoiceNumber, box);
    number->setObjectName(QStringLiteral("returnSaleNumber"));
    number->setStyleSheet(QStringLiteral("font-weight: 700;"));
    QString line = dateText(m_sale->saleDate) + QStringLiteral(" — ") + formatMoney(&session, m_sale->totalAmount);
    // Amounts are whole numbers, so 1 is the smallest balance worth showing.
    if (m_sale->balanceDue >= 1)
        line += ::tr(QStringLiteral(" — reste dû {a}"), { { QStringLiteral("a"), formatMoney(&session, m_sale->balanceDue) } });
    auto* details = new QLabel(line, box);
    details->setObjectName(QStringLiteral("returnSaleDetails"));
    details->setProperty("role", "caption");
    texts->addWidget(number);
    texts->addWidget(details);
    heading->addLayout(texts, 1);
    m_saleLayout->addLayout(heading);
    m_saleLayout->addWidget(divider(box));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->setColumnStretch(0, 1);
    grid->addWidget(new QLabel(::tr(QStringLiteral("Article")), box), 0, 0);
    grid->addWidget(fixedLabel(::tr(QStringLiteral("Restant")), 90, Qt::AlignRight, box), 0, 1);
    grid->addWidget(fixedLabel(::tr(QStringLiteral("Rendu")), 90, Qt::AlignLeft, box), 0, 2);
    grid->addWidget(fixedLabel(::tr(QStringLiteral("Remis en stock")), 120, Qt::AlignLeft, box), 0, 3);
    // False for a cancelled sale, which is still shown with its lines but with every quantity
    // field locked.
    const bool open = !m_message;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const ReturnableItem& returnable = m_items[i];
        const SaleItem& item = returnable.item;
        const qint64 remaining = item.quantity - returnable.alreadyReturned;
        // Row 0 of the grid holds the headings, so line i goes to row i + 1.
        const int row = int(i) + 1;
        auto* name = new QLabel(item.productNameSnapshot + u'\n' + Qty::format(item.quantity) + QStringLiteral(" × ")
                                    + formatMoney(&session, item.unitPrice),
                                box);
        name->setObjectName(QStringLiteral("returnLineName"));
        if (remaining < 1)
            name->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryText().name()));
        grid->addWidget(name, row, 0);
        auto* left = fixedLabel(Qty::format(remaining), 90, Qt::AlignRight, box);
        left->setObjectName(QStringLiteral("returnLineRemaining"));
        grid->addWidget(left, row, 1);
        auto* quantity = new QLineEdit(box);
        quantity->setObjectName(QStringLiteral("returnQuantityField"));
        quantity->setPlaceholderText(QStringLiteral("0"));
        quantity->setFixedWidth(90);
        // Being disabled is more than a look: refresh and record both leave disabled fields out.
        quantity->setEnabled(remaining >= 1 && open);
        // Each keystroke recomputes the amount and the state of the validation button.
        connect(quantity, &QLineEdit::textChanged, this, &ReturnDialog::refresh);
        grid->addWidget(quantity, row, 2);
        m_quantityFields.push_back(quantity);
        auto* restock = new QCheckBox(box);
        restock->setObjectName(QStringLiteral("returnRestockBox"));
        // Ticked at first for an article that can go back to stock. For the others it is unticked
        // and locked, so record sends them with restock false.
        restock->setChecked(returnable.restockable);
        restock->setEnabled(returnable.restockable && remaining >= 1);
        restock->setToolTip(returnable.restockable ? ::tr(QStringLiteral("Décochez si l'article est abîmé ou périmé."))
                                                   : ::tr(QStringLiteral("Article non stocké (service ou recette).")));
        // The wrapper gives the cell the width of its heading while the box keeps its own size on
        // the left.
        auto* restockCell = new QWidget(box);
        restockCell->setFixedWidth(120);
        auto* restockLayout = new QHBoxLayout(restockCell);
        restockLayout->setContentsMargins(0, 0, 0, 0);
        restockLayout->addWidget(restock);
        restockLayout->addStretch(1);
        grid->addWidget(restockCell, row, 3);
        m_restockBoxes.push_back(restock);
    }
    m_saleLayout->addLayout(grid);

    auto* reasonLabel = new QLabel(::tr(QStringLiteral("Motif du retour *")), box);
    reasonLabel->setProperty("role", "fieldLabel");
    m_saleLayout->addWidget(reasonLabel);
    m_reason = new QLineEdit(box);
    m_reason->setObjectName(QStringLiteral("returnReasonField"));
    m_reason->setAccessibleName(reasonLabel->text());
    m_saleLayout->addWidget(m_reason);

    auto* bottom = new QHBoxLayout;
    auto* methodColumn = new QVBoxLayout;
    auto* methodLabel = new QLabel(::tr(QStringLiteral("Remboursement par")), box);
    methodLabel->setProperty("role", "fieldLabel");
    methodColumn->addWidget(methodLabel);
    m_method = new QComboBox(box);
    m_method->setObjectName(QStringLiteral("refundMethodBox"));
    m_method->setAccessibleName(methodLabel->text());
    // The first method is the default unless a later one is cash: with card then cash, the choice
    // goes from 0 to 1. Once moved, chosen is no longer 0, so a second cash method does not
    // replace the first. Without cash it stays on 0, and without methods it is -1, which record
    // sends as no method.
    int chosen = m_methods.empty() ? -1 : 0;
    for (std::size_t i = 0; i < m_methods.size(); ++i) {
        // The id travels as the item's data; record reads it back from there, not from the
        // displayed name.
        m_method->addItem(m_methods[i].name, m_methods[i].id);
        if (m_methods[i].code == QLatin1String("cash") && chosen == 0 && m_methods[0].code != QLatin1String("cash"))
            chosen = int(i);
    }
    m_method->setCurrentIndex(chosen);
    methodColumn->addWidget(m_method);
    bottom->addLayout(methodColumn, 1);
    auto* amountColumn = new QVBoxLayout;
    auto* amountLabel = new QLabel(::tr(QStringLiteral("Montant du retour")), box);
    amountLabel->setProperty("role", "caption");
    amountLabel->setAlignment(Qt::AlignRight);
    amountColumn->addWidget(amountLabel);
    m_amount = new QLabel(box);
    m_amount->setObjectName(QStringLiteral("returnAmount"));
    m_amount->setAlignment(Qt::AlignRight);
    m_amount->setStyleSheet(QStringLiteral("font-weight: 700; font-size: 18px;"));
    amountColumn->addWidget(m_amount);
    m_deduction = new QLabel(box);
    m_deduction->setObjectName(QStringLiteral("returnDeduction"));
    m_deduction->setAlignment(Qt::AlignRight);
    m_deduction->setProperty("role", "caption");
    amountColumn->addWidget(m_deduction);
    bottom->addLayout(amountColumn);
    m_saleLayout->addLayout(bottom);
    // Shown before the measuring below, because a layout leaves hidden widgets out of its size
    // hint.
    m_saleBox->show();
    // As tall as the sale needs, up to what the screen it opens on holds with the heading and the
    // buttons; beyond, the lines scroll. A sale found once the dialog is shown keeps it whole.
    m_scroll->setMinimumHeight(120);
    // With the scroll area at its minimum of 120, the rest of the hint is what the heading,
    // buttons and margins take. For a hint of 300 that is 180; if the screen holds 700, the lines
    // may use 520. Content of 800 is then cut to 520 and scrolls, content of 400 gets its 400, and
    // content of 60 still gets 120.
    const int around = minimumSizeHint().height() - 120;
    const int room = roomHeightFor(this) - around;
    m_scroll->setMinimumHeight(std::max(120, std::min(m_scroll->widget()->sizeHint().height(), room)));
    // Grows the dialog where needed but does not shrink it, so a size the user has already
    // enlarged is kept.
    resize(QSize(std::max(width(), sizeHint().width()), std::max(height(), minimumSizeHint().height())));
    keepOnScreen(this);
}

// The one place that turns the dialog's state into what is shown. It changes none of m_sale,
// m_message or m_busy, so it can be called again after any of them changes.
void ReturnDialog::refresh()
{
    m_messageLabel->setVisible(m_message.has_value());
    m_messageLabel->setText(m_message.value_or(QString()));
    const qint64 amount = m_sale ? currentEstimate() : 0;
    if (m_sale) {
        const AppSession& session = m_context.requireSession();
        m_amount->setText(formatMoney(&session, amount));
        // The return pays off the balance first, so the caption shows the smaller of the two: 5000
        // returned with 2000 due shows 2000, and with 8000 due it shows 5000.
        const bool deducted = m_sale->balanceDue > 0 && amount > 0;
        m_deduction->setVisible(deducted);
        if (deducted)
            m_deduction->setText(::tr(QStringLiteral("dont {a} déduit du reste dû"),
                                      { { QStringLiteral("a"), formatMoney(&session, std::min(amount, m_sale->balanceDue)) } }));
    }
    m_close->setEnabled(!m_busy);
    // Something typed that reads as no quantity still lets « Valider » say why it is refused.
    const bool typed = std::any_of(m_quantityFields.begin(), m_quantityFields.end(), [](const QLineEdit* field) {
        return field->isEnabled() && !field->text().trimmed().isEmpty();
    });
    // Needs a loaded sale, no blocking message, no recording under way, and either an amount or
    // some typed text.
    m_validate->setEnabled(m_sale && !m_message && !m_busy && (amount != 0 || typed));
}

void ReturnDialog::record()
{
    // An enabled button implies that refresh found a loaded sale, so m_sale, m_reason and m_method
    // can be used below without further tests.
    if (!m_validate->isEnabled())
        return;
    // Every quantity typed is read as typed: letters, a negative figure or a code scanned into
    // the field are refused with their sentence, never read as 0 and left out of the return.
    std::vector<ReturnLineInput> lines;
    // The first refused text leaves the loop by exception: runGuarded reports it and gives false,
    // and the lines gathered so far are dropped. Nothing has been written at that point.
    const bool read = runGuarded(this, [&] {
        for (std::size_t i = 0; i < m_items.size() && i < m_quantityFields.size(); ++i) {
            const QString text = m_quantityFields[i]->text().trimmed();
            if (text.isEmpty() || !m_quantityFields[i]->isEnabled())
                continue;
            // Read against the unit of the product on this line, so the same text may be judged
            // differently from one line to the next.
            const qint64 quantity =
                requireTypedQuantityIn(text, productUnit(m_context.database(), m_items[i].item.productId));
            // A typed 0 is a valid figure but adds no line to the return.
            if (quantity >= 1)
                lines.push_back({ .saleItemId = m_items[i].item.id, .quantity = quantity,
                                  .restock = m_restockBoxes[i]->isChecked() });
        }
    });
    if (!read)
        return;
    // No selection becomes an empty method and is left for the service to judge; it matters only
    // when money has to be refunded.
    const std::optional<QString> method =
        m_method->currentIndex() >= 0 ? std::optional<QString>(m_method->currentData().toString()) : std::nullopt;
    // Both buttons go off before the service is called, so a click cannot start a second recording
    // or close the dialog while this one runs.
    m_busy = true;
    refresh();
    // The notice goes on the parent, since this dialog closes right after; it is placed on the
    // dialog itself only when there is no parent.
    QWidget* place = parentWidget() ? parentWidget() : this;
    const std::optional<SaleReturn> recorded = runGuarded(this, [&] {
        // The lines are sent, not the estimate, so the figures used from here on are those of the
        // returned record.
        return m_context.service<ReturnService>().createReturn(m_context.requireSession(), lines, m_reason->text(), method,
                                                               m_sale->id);
    });
    // Released before the result is tested: after a refusal the form is usable again, with
    // everything typed still in place.
    m_busy = false;
    refresh();
    if (!recorded)
        return;
    const AppSession& session = m_context.requireSession();
    // Parts worth 0 are left out. A return with 2000 credited and 3000 refunded gives three parts
    // joined by dashes; one settled wholly against the balance mentions no refund.
    QStringList parts { ::tr(QStringLiteral("Retour {a} enregistré"), { { QStringLiteral("a"), recorded->returnNumber } }) };
    if (recorded->creditedAmount > 0)
        parts << ::tr(QStringLiteral("déduit du reste dû : {a}"),
                      { { QStringLiteral("a"), formatMoney(&session, recorded->creditedAmount) } });
    if (recorded->refundedAmount > 0)
        parts << ::tr(QStringLiteral("à rembourser : {a}"),
                      { { QStringLiteral("a"), formatMoney(&session, recorded->refundedAmount) } });
    // Set before accept, as showReturnDialog reads it once exec has returned.
    m_recorded = recorded;
    showNotice(place, parts.join(QStringLiteral(" — ")));
    accept();
}

std::optional<SaleReturn> showReturnDialog(AppContext& context, QWidget* parent, const std::optional<QString>& saleId)
{
    ReturnDialog dialog(context, saleId, parent);
    dialog.exec();
    // The exit code is not needed: recorded is filled only after a successful recording, so
    // closing the dialog otherwise gives nothing.
    return dialog.recorded();
}

// Reads and lays out everything in the constructor and keeps no reference to the view, so the
// caller's row may change while the dialog is open.
ReturnDetailDialog::ReturnDetailDialog(AppContext& context, const ReturnView& view, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Retour {a}"), { { QStringLiteral("a"), view.saleReturn.returnNumber } }), parent)
{
    setObjectName(QStringLiteral("returnDetailDialog"));
    const AppSession& session = context.requireSession();
    auto* content = new QWidget(this);
    content->setFixedWidth(460);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new QLabel(::tr(QStringLiteral("Vente {a} du {b}"), { { QStringLiteral("a"), view.sale.invoiceNumber },
                                                                           { QStringLiteral("b"), dateText(view.sale.saleDate) } }),
                                 content));
    auto* reason = new QLabel(::tr(QStringLiteral("Motif : {a}"), { { QStringLiteral("a"), view.saleReturn.reason } }), content);
    reason->setWordWrap(true);
    layout->addWidget(reason);
    layout->addWidget(divider(content));

    std::vector<SaleReturnItem> items;
    // Returned lines carry only the id of their sale line; this maps it to the product name kept
    // on the sale.
    QHash<QString, QString> names;
    // If a read fails, the dialog still opens: the sale, the reason and the totals come from the
    // view. Without the names, a line shows an empty one, as value gives an empty string for an
    // unknown id.
    try {
        ReturnService& service = context.service<ReturnService>();
        items = service.returnItems(view.saleReturn.id);
        for (const SaleItem& item : service.saleItems(view.saleReturn.saleId))
            names.insert(item.id, item.productNameSnapshot);
    } catch (...) {
    }
    for (const SaleReturnItem& item : items) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(names.value(item.saleItemId), content);
        name->setObjectName(QStringLiteral("returnedItemName"));
        texts->addWidget(name);
        // Tells the stock decision as stored with the return, not whether the article can be
        // stocked today.
        const QString stock = item.restocked ? ::tr(QStringLiteral("remis en stock")) : ::tr(QStringLiteral("non remis en stock"));
        auto* subtitle = new QLabel(::tr(QStringLiteral("{a} rendu(s) — {b}"),
                                         { { QStringLiteral("a"), Qty::format(item.quantity) }, { QStringLiteral("b"), stock } }),
                                    content);
        subtitle->setObjectName(QStringLiteral("returnedItemLine"));
        subtitle->setProperty("role", "caption");
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(new QLabel(formatMoney(&session, item.amount), content), 0, Qt::AlignVCenter);
        layout->addLayout(row);
    }
    layout->addWidget(divider(content));
    // Shown only when part of the return went against the balance, whereas the refunded amount
    // below is shown even at 0.
    if (view.saleReturn.creditedAmount > 0)
        layout->addWidget(new QLabel(::tr(QStringLiteral("Déduit du reste dû : {a}"),
                                          { { QStringLiteral("a"), formatMoney(&session, view.saleReturn.creditedAmount) } }),
                                     content));
    auto* refunded = new QLabel(::tr(QStringLiteral("Remboursé : {a}"),
                                     { { QStringLiteral("a"), formatMoney(&session, view.saleReturn.refundedAmount) } }),
                                content);
    refunded->setObjectName(QStringLiteral("returnRefunded"));
    refunded->setStyleSheet(QStringLiteral("font-weight: 700;"));
    layout->addWidget(refunded);
    body()->addWidget(content);

    // The button exists only if a print function has been set in the service. The lambda copies
    // both that function and the return, because print and view are references that it should not
    // rely on after the constructor.
    if (const auto& print = context.service<CreditNotePrinting>().print) {
        QPushButton* printButton = addButton(::tr(QStringLiteral("Imprimer l'avoir")), "", QStringLiteral("printCreditNoteButton"));
        connect(printButton, &QPushButton::clicked, this, [this, print, saleReturn = view.saleReturn] { print(this, saleReturn); });
    }
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    // Nothing is decided here, so closing counts as accept; the returns page does not look at the
    // exit code.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
