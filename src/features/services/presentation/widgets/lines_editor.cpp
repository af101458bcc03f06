/*
 * Holds the rows in which the services of a quote or contract are typed, and reads them back on
 * demand. The typed values live in the widgets: m_lines only points at them, and m_services is the
 * catalogue list that fills every combo box. A change in the watched catalogue goes through
 * offer() and fill(), which rebuild the choices around each current selection. An edit of a
 * service or a figure emits changed(), after which the owner can ask for estimate() or refusal().
 * inputs() is the strict reading, refusal() reuses it for its message, and estimate() is the
 * tolerant one, where an unreadable figure counts 0.
 */
#include "features/services/presentation/widgets/lines_editor.h"

#include "features/services/data/services_service.h"
#include "features/services/presentation/widgets/quick_service_product.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/line_row.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The editor starts without a line; rows come from addLine(), from the "Ligne" button or from
// newService().
LinesEditor::LinesEditor(AppContext& context, bool showDiscount, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_showDiscount(showDiscount)
{
    setObjectName(QStringLiteral("linesEditor"));
    const AppTheme theme = AppTheme::light();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(::tr(QStringLiteral("Prestations")), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    header->addWidget(title, 1);
    const AppSession* session = m_context.currentSession();
    // Without the right to create products the button is not built, so m_newService stays null and
    // newServiceButton() returns null.
    if (session && session->can(QStringLiteral("catalog.create"))) {
        m_newService = new QPushButton(::tr(QStringLiteral("Nouvelle prestation")), this);
        m_newService->setProperty("variant", "text");
        m_newService->setIcon(appIcon(AppIconKind::add, theme.primary()));
        // An auto-default button in a dialog can be pressed by Enter from a text field, which
        // would open the creation dialog in the middle of typing.
        m_newService->setAutoDefault(false);
        connect(m_newService, &QPushButton::clicked, this, &LinesEditor::newService);
        header->addWidget(m_newService);
    }
    auto* addLineButton = new QPushButton(::tr(QStringLiteral("Ligne")), this);
    addLineButton->setObjectName(QStringLiteral("addLineButton"));
    addLineButton->setProperty("variant", "text");
    addLineButton->setIcon(appIcon(AppIconKind::add, theme.primary()));
    addLineButton->setAutoDefault(false);
    connect(addLineButton, &QPushButton::clicked, this, [this] { addLine(); });
    header->addWidget(addLineButton);
    layout->addLayout(header);
    m_rows = new QVBoxLayout;
    layout->addLayout(m_rows);
    // offer() dereferences m_query without a check. That holds because it runs only from this
    // query's own signal, connected once watchCatalog() has returned.
    try {
        m_query = m_context.service<ServicesService>().watchCatalog(m_context.requireSession().establishment.id, this,
                                                                     ProductList::serviceLines);
        connect(m_query, &WatchedQuery::resultsChanged, this, &LinesEditor::offer);
        // The signal reports results that come after the connection, so what the query already
        // holds is read here.
        m_services = ServicesService::productsOf(*m_query);
    } catch (...) {
        // Without a readable list no service is offered; the lines stay empty.
    }
}

void LinesEditor::offer()
{
    // Replacing the vector invalidates every pointer serviceOf() has returned; none may be kept
    // across this call.
    m_services = ServicesService::productsOf(*m_query);
    // Each row is refilled around the id it holds now. If that product has left the list, the row
    // falls back to its empty entry and counts as a line without a service.
    for (const Line& line : m_lines)
        fill(line, line.service->currentData().toString());
}

void LinesEditor::fill(const Line& line, const QString& productId)
{
    // Clearing and refilling moves the current index several times. Unblocked, each move would run
    // the handler connected in addLine(), which could fill a blank price and emit changed()
    // although nobody chose anything.
    const QSignalBlocker blocker(line.service);
    line.service->clear();
    // The first entry added to an emptied combo box becomes current, so the empty choice stands
    // unless a product below matches productId.
    line.service->addItem(QString(), QString());
    for (const Product& product : m_services) {
        line.service->addItem(product.name, product.id);
        if (product.id == productId)
            line.service->setCurrentIndex(line.service->count() - 1);
    }
}

void LinesEditor::addLine(const QString& productId, const QString& label, qint64 quantity, std::optional<qint64> price,
                          qint64 discount)
{
    const AppSession* session = m_context.currentSession();
    Line line;
    line.row = new QWidget(this);
    auto* layout = new QHBoxLayout(line.row);
    layout->setContentsMargins(0, 0, 0, 0);
    line.service = new QComboBox(line.row);
    line.service->setObjectName(QStringLiteral("lineService"));
    line.label = new QLineEdit(label, line.row);
    line.label->setObjectName(QStringLiteral("lineLabel"));
    line.quantity = new QLineEdit(Qty::format(quantity), line.row);
    line.quantity->setObjectName(QStringLiteral("lineQuantity"));
    line.quantity->setFixedWidth(72);
    line.price = new QLineEdit(price ? moneyInput(session, *price) : QString(), line.row);
    line.price->setObjectName(QStringLiteral("linePrice"));
    line.price->setFixedWidth(110);
    layout->addWidget(captionedField(::tr(QStringLiteral("Prestation")), line.service), 3);
    layout->addWidget(captionedField(::tr(QStringLiteral("Libellé (facultatif)")), line.label), 3);
    layout->addWidget(captionedField(::tr(QStringLiteral("Qté")), line.quantity));
    layout->addWidget(captionedField(::tr(QStringLiteral("Prix TTC")), line.price));
    if (m_showDiscount) {
        line.discount = new QLineEdit(discount == 0 ? QString() : moneyInput(session, discount), line.row);
        line.discount->setObjectName(QStringLiteral("lineDiscount"));
        line.discount->setFixedWidth(96);
        layout->addWidget(captionedField(::tr(QStringLiteral("Remise")), line.discount));
    }
    // The Line is copied into m_lines, so the removal callback finds it by its row pointer. An
    // index captured here would go wrong as soon as an earlier line was removed.
    QWidget* row = line.row;
    line.remove = addRemoveLineButton(layout, row, [this, row] {
        m_lines.removeIf([row](const Line& other) { return other.row == row; });
        emit changed();
    });
    // fill() only selects the product and leaves the price alone: a caller passing a product
    // without a price gets a blank price field.
    fill(line, productId);
    m_rows->addWidget(line.row);
    m_lines << line;

    QComboBox* service = line.service;
    QLineEdit* priceField = line.price;
    // The lookup uses m_services as it is when the choice is made, so a later catalogue refresh is
    // taken into account. Filling the price also emits changed() through the price field's own
    // signal, so one choice can notify listeners twice.
    connect(service, &QComboBox::currentIndexChanged, this, [this, service, priceField] {
        // A chosen service fills a blank price with its sale price, never a typed one.
        for (const Product& product : m_services)
            if (product.id == service->currentData().toString() && priceField->text().trimmed().isEmpty())
                priceField->setText(moneyInput(m_context.currentSession(), product.salePrice));
        emit changed();
    });
    // The discount field is null when the editor was built without that column.
    for (QLineEdit* field : { line.quantity, line.price, line.discount })
        if (field)
            connect(field, &QLineEdit::textChanged, this, &LinesEditor::changed);
    // The signals were connected after the fields got their first values, so this one emission
    // announces the whole new line.
    emit changed();
}

// Gives the chosen product as it stands in m_services, or null for the empty entry or an id no
// longer listed. The pointer is valid only until m_services is next replaced or extended.
const Product* LinesEditor::serviceOf(const Line& line) const
{
    const QString id = line.service->currentData().toString();
    if (id.isEmpty())
        return nullptr;
    for (const Product& product : m_services)
        if (product.id == id)
            return &product;
    return nullptr;
}

bool LinesEditor::typed(const Line& line)
{
    // The quantity is left out because a new line is prefilled with one; a row where only the
    // quantity was edited still counts as blank.
    return !line.label->text().trimmed().isEmpty() || !line.price->text().trimmed().isEmpty();
}

// Reads the rows from top to bottom and throws at the first one that fails, so a caller gets
// either every line with a service or no line at all.
std::vector<ServiceLineInput> LinesEditor::inputs() const
{
    const Currency currency = currentCurrency(m_context.currentSession());
    std::vector<ServiceLineInput> inputs;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line& line = m_lines[i];
        const Product* service = serviceOf(line);
        if (!service) {
            // A line typed without its prestation would be dropped, its amount with it.
            if (!typed(line))
                continue;
            const QString label = line.label->text().trimmed();
            throw ValidationException(
                label.isEmpty() ? ::tr(QStringLiteral("Ligne {a} : choisissez sa prestation dans le catalogue."), { { QStringLiteral("a"), i + 1 } })
                                : ::tr(QStringLiteral("Ligne « {a} » : choisissez sa prestation dans le catalogue."), { { QStringLiteral("a"), label } }));
        }
        // -1 marks a figure that does not read (a price is required, a discount is not).
        const qint64 quantity = Qty::parse(line.quantity->text()).value_or(-1);
        // A blank price becomes -1 and is refused below, while a typed zero passes: a free service
        // has to be entered as such.
        const QString priceText = line.price->text().trimmed();
        const qint64 price = priceText.isEmpty() ? -1 : currency.parse(priceText).value_or(-1);
        // Both a missing discount column and a blank field give 0. Text that does not parse gives
        // -1, so it is refused instead of being taken for no discount.
        const QString discountText = line.discount ? line.discount->text().trimmed() : QString();
        const qint64 discount = discountText.isEmpty() ? 0 : currency.parse(discountText).value_or(-1);
        if (quantity <= 0 || price < 0 || discount < 0)
            throw ValidationException(::tr(QStringLiteral("Ligne « {a} » : quantité, prix ou remise invalide."), { { QStringLiteral("a"), service->name } }));
        inputs.push_back({ .productId = service->id, .description = line.label->text(), .quantity = quantity,
                           .unitPrice = price, .discount = discount });
    }
    // Reached with an empty list when there are no rows or only blank ones, since blank rows were
    // skipped above.
    if (inputs.empty())
        throw ValidationException(::tr(QStringLiteral("Ajoutez au moins une prestation.")));
    return inputs;
}

QString LinesEditor::refusal() const
{
    // The inputs themselves are dropped; running the same checks as the save keeps the live
    // message and the save's refusal alike. Only ValidationException is caught, so any other
    // exception reaches the caller.
    try {
        inputs();
    } catch (const ValidationException& refused) {
        // Lines not yet begun are no fault while typing; the save says so.
        const bool begun = std::any_of(m_lines.begin(), m_lines.end(), [this](const Line& line) { return serviceOf(line) || typed(line); });
        return begun ? refused.message() : QString();
    }
    return {};
}

qint64 LinesEditor::estimate() const
{
    const Currency currency = currentCurrency(m_context.currentSession());
    qint64 sum = 0;
    for (const Line& line : m_lines) {
        if (!serviceOf(line))
            continue;
        // Unlike inputs(), a field that does not read counts 0 here, so the total can be
        // recomputed at each keystroke.
        const qint64 quantity = Qty::parse(line.quantity->text()).value_or(0);
        const qint64 price = currency.parse(line.price->text().trimmed()).value_or(0);
        const qint64 discount = line.discount ? currency.parse(line.discount->text().trimmed()).value_or(0) : 0;
        // Quantities are in thousandths, hence the division. A quantity of 1500 at a price of 1999
        // makes 2998.5, rounded to 2999 before the discount is taken off. Rounding line by line
        // means the sum is made of whole line amounts.
        sum += static_cast<qint64>(std::round(static_cast<double>(quantity) * static_cast<double>(price) / 1000.0)) - discount;
    }
    return sum;
}

void LinesEditor::newService()
{
    // The creation dialog runs its own event loop, during which this editor may be destroyed; the
    // pointer then reads null and no member is touched afterwards.
    QPointer<LinesEditor> self(this);
    // The dialog starts from what the line being typed holds.
    QString name;
    QString price;
    // The first line without a service is the one being typed. If it is blank, or if every line
    // has its service, the dialog starts with empty fields.
    for (const Line& line : m_lines)
        if (!serviceOf(line)) {
            name = line.label->text().trimmed();
            price = line.price->text().trimmed();
            break;
        }
    const std::optional<Product> product = quickServiceProduct(m_context, this, QStringLiteral("Nouvelle prestation"), {}, name, price);
    if (!product || !self)
        return;
    // The watched list may not have run again yet: the new product is offered at once.
    if (std::none_of(m_services.begin(), m_services.end(), [&](const Product& p) { return p.id == product->id; })) {
        // This may reallocate m_services, and the combo boxes do not know the product yet. They
        // are all refilled, each keeping its selection, so that findData() below can find the new
        // id.
        m_services.push_back(*product);
        for (const Line& line : m_lines)
            fill(line, line.service->currentData().toString());
    }
    // The line being typed without its prestation takes the new one; else a line is added.
    for (const Line& line : m_lines)
        if (!serviceOf(line)) {
            // Changing the index runs the handler from addLine(), which fills a blank price and
            // emits changed(), so owners see the new total without a further signal.
            line.service->setCurrentIndex(line.service->findData(product->id));
            if (line.price->text().trimmed().isEmpty())
                line.price->setText(moneyInput(m_context.currentSession(), product->salePrice));
            // The prefilled quantity is selected so that the next digits typed replace it.
            line.quantity->setFocus();
            line.quantity->selectAll();
            return;
        }
    // 1000 thousandths is a quantity of one.
    addLine(product->id, QString(), 1000, product->salePrice);
}
