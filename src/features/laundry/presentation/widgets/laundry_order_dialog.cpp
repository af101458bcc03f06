/*
 * Holds the deposit form as a list of widget rows, with no separate model: counts, prices and
 * totals are read back from the fields whenever they are needed. A row's drop-down stores an index
 * into m_catalog, so articleOf is the step from widget to product on which priceOf, pieces, total,
 * refresh and save rely. Edits to an article, a count or a price lead to refresh, which rewrites
 * the summary and decides whether saving is offered. Saving turns the rows into a draft, has the
 * service check it without payments, then creates the deposit from inside the payment callback.
 * The result is stored before the dialog is accepted, because take reads it once exec has
 * returned.
 */
#include "features/laundry/presentation/widgets/laundry_order_dialog.h"

#include "features/customers/presentation/widgets/customer_picker.h"
#include "features/laundry/data/laundry_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/services/presentation/widgets/quick_service_product.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/inputs/business_inputs.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/line_row.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/scaled_font.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>

#include <algorithm>
#include <QVBoxLayout>

LaundryOrderDialog::LaundryOrderDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Nouveau dépôt")), parent)
    , m_context(context)
    , m_picker(new CustomerPicker(context, this))
    , m_day(new DayField({ .label = ::tr(QStringLiteral("Retrait prévu le *")), .firstDay = SystemClock().now().date() }, this))
    , m_mode(new SegmentedControl({ ::tr(QStringLiteral("Retrait en boutique")), ::tr(QStringLiteral("Livraison")) }, 0, this))
    , m_address(new QLineEdit(this))
    , m_notes(new QLineEdit(this))
    , m_summary(new QLabel(this))
    , m_emptyHint(new QLabel(::tr(QStringLiteral("Aucun article au tarif : créez-les (prestations) avec « Article au tarif ».")), this))
    , m_addLine(new QPushButton(::tr(QStringLiteral("Ligne")), this))
    , m_lineRows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("laundryOrderDialog"));
    setMinimumWidth(900);
    const AppTheme theme = AppTheme::light();
    // The suggested pick-up day is two days from today: opened on the 10th, the form proposes the
    // 12th. DayField's firstDay is today.
    m_day->setText(CalendarDay::display(CalendarDay::add(CalendarDay::of(SystemClock().now()), 2)));
    m_address->setObjectName(QStringLiteral("deliveryAddress"));
    m_address->setPlaceholderText(::tr(QStringLiteral("Adresse de livraison *")));
    m_notes->setObjectName(QStringLiteral("laundryNotes"));
    m_mode->segments().at(0)->setIcon(appIcon(AppIconKind::storefront, theme.primary()));
    m_mode->segments().at(1)->setIcon(appIcon(AppIconKind::truck, theme.primary()));
    QFont large = m_summary->font();
    large.setBold(true);
    large = scaledFont(large, 1.3);
    m_summary->setFont(large);
    m_summary->setObjectName(QStringLiteral("laundrySummary"));
    m_emptyHint->setWordWrap(true);
    m_addLine->setProperty("variant", "text");
    m_addLine->setIcon(appIcon(AppIconKind::add, theme.primary()));
    // A QPushButton in a dialog is auto-default unless told otherwise, so Enter typed in a field
    // could press it. It is switched off on this button, the quick article button, cancel and
    // save, so that Enter while typing a line neither adds a line nor submits the form.
    m_addLine->setAutoDefault(false);
    const AppSession* current = session();
    // Without a session or the catalog.create right the button is not built and m_quickProduct
    // stays null. The header row below tests for that, and callers of quickProductButton() must as
    // well.
    if (current && current->can(QStringLiteral("catalog.create"))) {
        m_quickProduct = new QPushButton(::tr(QStringLiteral("Article au tarif")), this);
        m_quickProduct->setProperty("variant", "text");
        m_quickProduct->setIcon(appIcon(AppIconKind::priceTag, theme.primary()));
        m_quickProduct->setAutoDefault(false);
        connect(m_quickProduct, &QPushButton::clicked, this, &LaundryOrderDialog::newArticle);
    }

    // One layout block, top to bottom.
    auto* content = new QWidget;
    content->setFixedWidth(820);
    auto* form = new QVBoxLayout(content);
    auto* first = new QHBoxLayout;
    first->addWidget(m_picker, 3);
    first->addWidget(m_day, 2);
    form->addLayout(first);
    auto* second = new QHBoxLayout;
    second->addWidget(m_mode);
    second->addWidget(m_address, 1);
    form->addLayout(second);
    auto* header = new QHBoxLayout;
    auto* articles = new QLabel(::tr(QStringLiteral("Articles")), content);
    QFont bold = articles->font();
    bold.setBold(true);
    articles->setFont(bold);
    header->addWidget(articles, 1);
    if (m_quickProduct)
        header->addWidget(m_quickProduct);
    header->addWidget(m_addLine);
    form->addLayout(header);
    form->addWidget(m_emptyHint);
    form->addLayout(m_lineRows);
    form->addWidget(captionedField(::tr(QStringLiteral("Notes")), m_notes));
    form->addWidget(m_summary);
    // The stretch takes up the spare height, keeping the rows packed at the top when there are few
    // lines.
    form->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of content, which was created without a parent. The layout
    // is already installed on it at this point, as QScrollArea needs in order to show the widget.
    scroll->setWidget(content);
    scroll->setMinimumSize(850, 420);
    body()->addWidget(scroll);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    // m_save has no initial value, neither in the header nor in the initialiser list. It must be
    // assigned here, before anything calls refresh, which dereferences it.
    m_save = addButton(::tr(QStringLiteral("Enregistrer le dépôt")), "filled", QStringLiteral("saveDepositButton"));
    m_save->setIcon(appIcon(AppIconKind::checkCircle, theme.onPrimary()));
    for (QPushButton* button : { cancel, m_save })
        button->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &LaundryOrderDialog::save);
    connect(m_addLine, &QPushButton::clicked, this, [this] { addLine(); });
    connect(m_mode, &SegmentedControl::selectedChanged, this, [this] { m_address->setVisible(m_mode->selected() == 1); });
    connect(m_picker, &CustomerPicker::customerChosen, this, [this](const Customer& customer) { chooseCustomer(customer); });
    // The address visibility is otherwise set only when the mode changes, so the initial pick-up
    // mode has to hide the field by hand.
    m_address->setVisible(false);

    offerActiveCustomers(m_picker);
    // Comes last because it adds the first blank line and refreshes: the row layout, the summary
    // and the save button must all exist by then.
    loadCatalog();
}

// Runs the dialog modally on the stack. The deposit is returned by value, so it outlives the
// dialog.
std::optional<LaundryOrder> LaundryOrderDialog::take(AppContext& context, QWidget* parent)
{
    LaundryOrderDialog dialog(context, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.created();
}

const AppSession* LaundryOrderDialog::session() const
{
    return m_context.currentSession();
}

qint64 LaundryOrderDialog::countOf(const QString& text)
{
    // At most nine digits are accepted, so the conversion cannot overflow. After trimming, "12"
    // gives 12 and "+3" gives 3, while "-2", "1.5", an empty text or ten digits give 0.
    static const QRegularExpression whole(QStringLiteral("^\\+?\\d{1,9}$"));
    const QString trimmed = text.trimmed();
    return whole.match(trimmed).hasMatch() ? trimmed.toLongLong() : 0;
}

void LaundryOrderDialog::loadCatalog()
{
    try {
        m_catalog = m_context.service<LaundryService>().catalog(m_context.requireSession().establishment.id);
    } catch (...) {
        // A failed read is treated like an empty price list: the hint appears and the dialog stays
        // open, with no article to choose.
        m_catalog.clear();
    }
    // The lines keep their article through the reload.
    for (const Line& line : m_lines) {
        const Product* article = articleOf(line);
        fillArticles(line, article ? article->id : QString());
    }
    m_emptyHint->setVisible(m_catalog.empty());
    if (m_lines.isEmpty())
        addLine();
    // Needed even though addLine refreshes too: when lines already exist, the drop-downs were
    // refilled with their signals blocked, so nothing else has updated the summary and the save
    // button.
    refresh();
}

void LaundryOrderDialog::fillArticles(const Line& line, const QString& productId)
{
    // Clearing and refilling would emit currentIndexChanged several times and run refresh on a
    // half-filled list. Callers refresh once themselves afterwards.
    const QSignalBlocker blocker(line.article);
    line.article->clear();
    // The blank entry comes first, so it is the current one until a product matches, and it
    // remains selected when none does. Its explicit -1 matters: an entry without data would
    // convert to 0, which is the first article. Because of this entry, catalogue index 2 sits in
    // drop-down row 3, so code must use the stored data and not the row.
    line.article->addItem(QString(), -1);
    for (std::size_t i = 0; i < m_catalog.size(); ++i) {
        const Product& product = m_catalog[i];
        line.article->addItem(product.name + QStringLiteral(" — ") + formatMoney(session(), product.salePrice),
                              static_cast<int>(i));
        // The entry just appended is the last one, hence count() - 1.
        if (product.id == productId)
            line.article->setCurrentIndex(line.article->count() - 1);
    }
}

void LaundryOrderDialog::addLine(const QString& productId)
{
    Line line;
    line.row = new QWidget(this);
    auto* layout = new QHBoxLayout(line.row);
    layout->setContentsMargins(0, 0, 0, 0);
    line.article = new QComboBox(line.row);
    line.article->setObjectName(QStringLiteral("lineArticle"));
    line.pieces = new QLineEdit(QStringLiteral("1"), line.row);
    line.pieces->setObjectName(QStringLiteral("linePieces"));
    line.pieces->setFixedWidth(64);
    line.color = new QLineEdit(line.row);
    line.color->setObjectName(QStringLiteral("lineColor"));
    line.remarks = new QLineEdit(line.row);
    line.remarks->setObjectName(QStringLiteral("lineRemarks"));
    line.price = new QLineEdit(line.row);
    line.price->setObjectName(QStringLiteral("linePrice"));
    line.price->setFixedWidth(110);
    layout->addWidget(captionedField(::tr(QStringLiteral("Article")), line.article), 3);
    layout->addWidget(captionedField(::tr(QStringLiteral("Pièces")), line.pieces));
    layout->addWidget(captionedField(::tr(QStringLiteral("Couleur / marque")), line.color), 2);
    layout->addWidget(captionedField(::tr(QStringLiteral("Remarques (tache, accroc…)")), line.remarks), 2);
    layout->addWidget(captionedField(::tr(QStringLiteral("Prix unit.")), line.price));
    QWidget* row = line.row;
    // The callback captures the row pointer, not the local Line, and uses it as the line's
    // identity in m_lines. Removing the last line adds no blank one; the save button is then
    // disabled because no article remains.
    line.remove = addRemoveLineButton(layout, row, [this, row] {
        m_lines.removeIf([row](const Line& other) { return other.row == row; });
        refresh();
    });
    fillArticles(line, productId);
    m_lineRows->addWidget(line.row);
    // The line is filled and appended before its signals are connected, so the refresh at the end
    // is the first to see it, and sees it complete. Line holds plain pointers, so the copy in the
    // list refers to the same widgets.
    m_lines << line;

    const auto changed = [this] { refresh(); };
    // Colour and remarks are left unconnected: they change neither the summary nor whether saving
    // is offered.
    connect(line.article, &QComboBox::currentIndexChanged, this, changed);
    for (QLineEdit* field : { line.pieces, line.price })
        connect(field, &QLineEdit::textChanged, this, changed);
    refresh();
}

const Product* LaundryOrderDialog::articleOf(const Line& line) const
{
    // Returns null for the blank entry and for an index outside the catalogue. The pointer leads
    // into m_catalog, so it must not be kept across loadCatalog, which replaces that vector.
    const int index = line.article->currentData().toInt();
    if (index < 0 || index >= static_cast<int>(m_catalog.size()))
        return nullptr;
    return &m_catalog[static_cast<std::size_t>(index)];
}

qint64 LaundryOrderDialog::priceOf(const Line& line) const
{
    const Product* article = articleOf(line);
    if (!article)
        return 0;
    // A price text that cannot be read falls back to the catalogue price, so the summary stays
    // usable while someone is typing. The save is stricter and refuses such a text.
    return parseMoney(session(), line.price->text()).value_or(article->salePrice);
}

qint64 LaundryOrderDialog::pieces() const
{
    qint64 sum = 0;
    for (const Line& line : m_lines)
        if (articleOf(line))
            sum += countOf(line.pieces->text());
    return sum;
}

qint64 LaundryOrderDialog::total() const
{
    qint64 sum = 0;
    // For example, 3 pieces at 500 and 2 at 1200 give 1500 + 2400 = 3900. A line whose count is
    // unreadable adds 0. This sum is also the amount handed to the payment dialog.
    for (const Line& line : m_lines)
        if (articleOf(line))
            sum += priceOf(line) * countOf(line.pieces->text());
    return sum;
}

void LaundryOrderDialog::chooseCustomer(const std::optional<Customer>& customer)
{
    // Passing no customer clears the choice, and the refresh then disables saving.
    m_customer = customer;
    m_picker->setSelected(customer);
    refresh();
}

void LaundryOrderDialog::refresh()
{
    for (const Line& line : m_lines) {
        const Product* article = articleOf(line);
        // The placeholder shows the amount priceOf falls back to, so an empty price field displays
        // what will be counted.
        line.price->setPlaceholderText(article ? moneyInput(session(), article->salePrice) : QString());
    }
    m_summary->setText(::tr(QStringLiteral("{a} pièce(s) — {b}"), { { QStringLiteral("a"), QString::number(pieces()) },
                                                                   { QStringLiteral("b"), formatMoney(session(), total()) } }));
    // Offered as soon as a line names an article: a count the form cannot take is refused with
    // its sentence at the save, never by a button greyed without a word.
    const bool anyArticle = std::any_of(m_lines.begin(), m_lines.end(), [this](const Line& line) { return articleOf(line); });
    // m_saving keeps the button disabled while the deposit is being written, so a second click
    // cannot start another save.
    m_save->setEnabled(!m_saving && m_customer.has_value() && anyArticle);
}

void LaundryOrderDialog::newArticle()
{
    QPointer<LaundryOrderDialog> self(this);
    const std::optional<Product> product = quickServiceProduct(m_context, this, QStringLiteral("Nouvel article de pressing"),
                                                               QStringLiteral("Chemise, costume, couette…"));
    // The dialog may be destroyed while the article form is open, so the guarded pointer is tested
    // before any member is used.
    if (!product || !self)
        return;
    // The reload must come before addLine: fillArticles can preselect the new article only if its
    // id is in m_catalog. Lines left blank stay in the form beside the new one.
    loadCatalog();
    addLine(product->id);
}

void LaundryOrderDialog::save()
{
    const std::optional<QString> day = CalendarDay::fromInput(m_day->text());
    if (!day) {
        showNotice(this, ::tr(QStringLiteral("Date de retrait invalide.")), { .kind = NoticeKind::error });
        return;
    }
    std::vector<LaundryItemInput> items;
    for (const Line& line : m_lines) {
        const Product* article = articleOf(line);
        if (!article)
            continue;
        const qint64 count = countOf(line.pieces->text());
        // Separates an empty price from an unreadable one, since both parse to nothing. An empty
        // field leaves unitPrice unset in the draft; typed text that does not parse stops the
        // save.
        const bool priced = !line.price->text().trimmed().isEmpty();
        const std::optional<qint64> price = priced ? currentCurrency(session()).parse(line.price->text()) : std::nullopt;
        // Catches whatever countOf turned into 0: blank, negative, decimal or overlong texts. The
        // first faulty line ends the save, before the service is called or a payment asked.
        if (count < 1) {
            showNotice(this,
                       ::tr(QStringLiteral("Ligne « {a} » : saisissez un nombre de pièces de 1 à {b}."),
                            { { QStringLiteral("a"), article->name }, { QStringLiteral("b"), maxLaundryPieces } }),
                       { .kind = NoticeKind::error });
            return;
        }
        if (priced && !price) {
            showNotice(this, ::tr(QStringLiteral("Ligne « {a} » : nombre ou prix invalide."), { { QStringLiteral("a"), article->name } }),
                       { .kind = NoticeKind::error });
            return;
        }
        items.push_back({ .productId = article->id, .quantity = count, .color = line.color->text(),
                          .remarks = line.remarks->text(), .unitPrice = price });
    }
    QPointer<LaundryOrderDialog> self(this);
    // save is public and may run without a customer, in which case the id is left empty for the
    // service to judge. Payments start empty because the draft is checked before they are known.
    LaundryDraft draft { .customerId = m_customer ? m_customer->id : QString(), .promisedDay = *day,
                         .items = std::move(items),
                         .deliveryMode = m_mode->selected() == 1 ? DeliveryMode::delivery : DeliveryMode::pickup,
                         .deliveryAddress = m_address->text(), .notes = m_notes->text(), .payments = {} };
    // What the deposit's own rules refuse (a pickup day already past…) is said here, before any
    // money is keyed.
    if (!runGuarded(this, [&] { m_context.service<LaundryService>().checkDraft(draft); }))
        return;
    // Saved from the open payment dialog: a refusal shows over it and keeps the amounts typed.
    std::optional<LaundryOrder> created;
    // The callback captures draft and created by reference, so it must finish before save returns.
    // Its result tells the payment dialog whether the deposit was written.
    askPayments(m_context, this, ::tr(QStringLiteral("Valider le dépôt")), total(), true,
                [&](QWidget* payment, const std::vector<PaymentInput>& payments) {
                    if (!self)
                        return false;
                    // Assigned, not appended: after a refusal the same draft is used again, and
                    // the amounts of the earlier attempt must not add up with the new ones.
                    draft.payments = payments;
                    m_saving = true;
                    refresh();
                    // Guarded over the payment window, not this dialog, so that an error appears
                    // on top of what the user is looking at. An empty result means nothing was
                    // created.
                    created = runGuarded(payment, [&] {
                        return m_context.service<LaundryService>().createOrder(m_context.requireSession(), draft);
                    });
                    m_saving = false;
                    refresh();
                    return created.has_value();
                });
    // created is empty when the payment was cancelled or the creation did not succeed; the form
    // then stays open with its lines.
    if (!created || !self)
        return;
    showNotice(this, ::tr(QStringLiteral("Dépôt enregistré.")));
    // Must be set before accept(), which ends the exec() in take; the caller reads m_created right
    // after.
    m_created = created;
    accept();
}
