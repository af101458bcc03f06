/*
 * Shows the establishment's customers as a list of cards with the sum they owe above it, and opens
 * the dialogs that edit, collect, remind or show points. Lines come from a watched query through
 * WatchedTableModel: readRows turns each result into rows and refreshes the points, then lineOf
 * describes a card from both. The list's signals give a row number, which the handlers check
 * against the model, as the rows can change and the model is missing when the queries could not be
 * built. Dialogs write through the services and leave the lines to the watched queries.
 */
#include "features/customers/presentation/pages/customers_page.h"

#include "features/loyalty/loyalty_service.h"
#include "features/loyalty/presentation/loyalty_history_dialog.h"
#include "features/messaging/message_kind.h"
#include "features/messaging/send_dialog.h"
#include "features/sales/data/sales_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/database/app_database.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/column_limits.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/standard_dialog.h"
#include "shared/widgets/watched_table_model.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>


namespace {

// Customers read a page at a time as the list scrolls.
constexpr int pageRows = 100;

// Gives the service the form it expects: a text of spaces becomes none and " 0612 " becomes
// "0612".
std::optional<QString> optionalText(const QString& typed)
{
    const QString text = typed.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QLineEdit* addField(QFormLayout* form, const QString& label, const QString& objectName, const QString& initial,
                    QWidget* parent, const std::optional<QString>& suffix = std::nullopt)
{
    auto* field = new QLineEdit(initial, parent);
    field->setObjectName(objectName);
    // Needed most with a suffix: the form then receives a layout, and QFormLayout makes its label
    // the buddy of a field only when given the widget itself.
    field->setAccessibleName(label);
    if (!suffix) {
        form->addRow(label, field);
        return field;
    }
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(new QLabel(*suffix, parent));
    form->addRow(label, row);
    return field;
}

} // namespace

// Lays the page out first and opens the queries last, so that a failure there has a list to be
// shown in and the page still stands with its header and buttons.
CustomersPage::CustomersPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("customersPage"));
    const AppSession& session = m_context.requireSession();

    QList<QWidget*> actions;
    if (session.can(QStringLiteral("customers.create"))) {
        auto* create = new QPushButton(::tr(QStringLiteral("Nouveau client")));
        create->setObjectName(QStringLiteral("newCustomerButton"));
        create->setProperty("variant", "filled");
        create->setIcon(appIcon(AppIconKind::personAdd, Qt::white));
        connect(create, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
        actions << create;
    }

    // Off while the settings cannot be read, as when the programme is off.
    try {
        // Read once, here: the lines, the menu and readRows all go by this flag afterwards.
        m_loyaltyOn = m_context.service<LoyaltyService>().settings().enabled;
    } catch (...) {
    }

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_total = new QLabel(body);
    m_total->setObjectName(QStringLiteral("customersTotal"));
    m_total->setAlignment(Qt::AlignRight);
    m_total->setStyleSheet(QStringLiteral("font-weight: 600;"));
    layout->addWidget(m_total);

    m_list = new ListTable(AppIconKind::people, QStringLiteral("Aucun client."), body);
    m_list->setObjectName(QStringLiteral("customersList"));
    m_list->emptyState()->setObjectName(QStringLiteral("customersEmpty"));
    m_list->failureLabel()->setObjectName(QStringLiteral("customersFailure"));
    m_list->showCardLines([this](int row) { return lineOf(m_model->lineAt(row)); }, { .left = 16, .titleChips = false });
    layout->addWidget(m_list, 1);
    // Without the right a click does nothing; lineOf marks the card as not tappable by the same
    // test. The form gets its own copy of the customer, as the argument becomes a new optional.
    connect(m_list, &ListTable::activated, this, [this](int row) {
        if (m_model && row >= 0 && row < m_model->rowCount() && m_context.requireSession().can(QStringLiteral("customers.update")))
            edit(m_model->lineAt(row).customer);
    });
    connect(m_list, &ListTable::linkClicked, this, [this](int row) {
        if (m_model && row >= 0 && row < m_model->rowCount())
            collect(m_model->lineAt(row));
    });
    connect(m_list, &ListTable::menuRequested, this, &CustomersPage::popMenu);

    auto* scaffold = new PageScaffold(QStringLiteral("Clients"), std::nullopt, actions, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // Copied into the query's lambda, which the model can call long after this constructor has
    // returned.
    const QString shop = session.establishment.id;
    try {
        CustomerService& customers = m_context.service<CustomerService>();
        m_owed = customers.watchOwed(shop, this);
        // `rows` is a limit counted from the first customer, not an offset, so a longer list is
        // read again from the top in name order.
        m_model = new WatchedTableModel<CustomerWithBalance>(
            [&customers, shop](int rows) { return customers.watchCustomers(shop, nullptr, rows); }, pageRows,
            { { ::tr(QStringLiteral("Clients")), [](const CustomerWithBalance& row) { return row.customer.fullName; } } },
            [this](const WatchedQuery& query) { return readRows(query); }, this);
    } catch (...) {
        m_list->showFailure(failureText(std::current_exception()));
        return;
    }
    // The total is cleared too, so that an old sum does not stand beside the failure.
    m_model->onFailed([this](const QString& failure) {
        m_list->showFailure(failure);
        m_total->clear();
    });
    m_list->setModel(m_model);
    // The total depends on both: the sum comes from one query and whether there are lines from the
    // other, and either may be ready first. The direct call covers what was read before these
    // connections.
    connect(m_owed, &WatchedQuery::resultsChanged, this, &CustomersPage::showTotal);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CustomersPage::showTotal);
    showTotal();
}

QString CustomersPage::collectionText(const AppSession* session, qint64 balance) { return moneyInput(session, balance); }

std::optional<qint64> CustomersPage::creditLimitOf(const AppSession* session, const QString& typed)
{
    // Blank means 0, no limit. Text that parseMoney cannot read gives none, which the form
    // refuses, so a slip of typing is not stored as unlimited credit.
    if (typed.trimmed().isEmpty())
        return 0;
    return parseMoney(session, typed);
}

std::vector<CustomerWithBalance> CustomersPage::readRows(const WatchedQuery& query)
{
    // The points are read with the lines: a change of the programme's entries shows with the next
    // change of customers or sales, or when the history closes.
    if (m_loyaltyOn) {
        try {
            m_points = m_context.service<LoyaltyService>().balances();
        } catch (...) {
            // Points that cannot be read do not stop the list: the customers still show, each with
            // 0 pts rather than an earlier figure.
            m_points.clear();
        }
    }
    return CustomerService::customersOf(query);
}

const std::vector<CustomerWithBalance>& CustomersPage::rows() const
{
    return linesOf(m_model);
}

void CustomersPage::showTotal()
{
    // Blank rather than a zero total when the list has no lines. Otherwise the sum is that of the
    // query over all customers, not of the lines read so far: with 250 customers and 100 lines
    // loaded it counts the 250.
    if (!m_owed || !m_model || m_model->rowCount() == 0) {
        m_total->clear();
        return;
    }
    const AppSession& session = m_context.requireSession();
    m_total->setText(::tr(QStringLiteral("Total des créances : {a}"),
                          { { QStringLiteral("a"), formatMoney(&session, customersOwedOf(*m_owed)) } }));
}

CardLine CustomersPage::lineOf(const CustomerWithBalance& row) const
{
    // No session is allowed for here: the card is then described without its link and as not
    // tappable.
    const AppSession* session = m_context.currentSession();
    const Customer& customer = row.customer;
    CardLine line;
    line.avatar = CardLine::Avatar::initial;
    line.avatarInitial = customer.fullName.left(1).toUpper();
    line.title = customer.fullName;
    QStringList contact;
    if (customer.phone && !customer.phone->isEmpty())
        contact << *customer.phone;
    if (customer.email && !customer.email->isEmpty())
        contact << *customer.email;
    line.details = contact.join(QStringLiteral("  •  "));
    if (m_loyaltyOn)
        line.chips.push_back({ QStringLiteral("★ ") + ::tr(QStringLiteral("{a} pts"),
                                                         { { QStringLiteral("a"), QString::number(m_points.value(customer.id, 0)) } }),
                               AppTheme::accents().orange });
    // Balances are whole minor units, so 1 is the smallest debt. 0 and a negative balance such as
    // -250 both read as settled, and the same bound decides the link and the reminder.
    if (row.balance < 1) {
        line.amount = ::tr(QStringLiteral("À jour"));
        line.amountColor = AppTheme::success();
        line.amountWeight = QFont::Normal;
    } else {
        line.amount = ::tr(QStringLiteral("Dû : {a}"), { { QStringLiteral("a"), formatMoney(session, row.balance) } });
        line.amountColor = AppTheme::accents().deepOrange;
        // Collecting goes through SalesService, hence a right over sales and not over customers.
        if (session && session->can(QStringLiteral("sales.update")))
            line.link = ::tr(QStringLiteral("Encaisser"));
    }
    // The menu holds the reminder (who owes) and the points history (programme on).
    line.menu = m_loyaltyOn || row.balance >= 1;
    line.tappable = session && session->can(QStringLiteral("customers.update"));
    return line;
}

void CustomersPage::popMenu(int row, const QPoint& at)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const CustomerWithBalance& line = m_model->lineAt(row);
    const QString id = line.customer.id;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("customerMenu"));
    // popup() returns at once, so the menu lives on the heap and deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // After the menu has closed, so the dialog is the only modal loop; by id, the lines may
    // have been read again meanwhile.
    const auto later = [this, id](void (CustomersPage::*action)(int)) {
        return [this, id, action] {
            // Queued on the page: the call is dropped if the page is destroyed first. The id is
            // looked up again, so a customer at row 3 when the menu opened and at row 5 now gets
            // action(5); one no longer in the lines gets nothing.
            QMetaObject::invokeMethod(this, [this, id, action] {
                const std::vector<CustomerWithBalance>& lines = rows();
                for (std::size_t i = 0; i < lines.size(); ++i)
                    if (lines[i].customer.id == id)
                        return (this->*action)(int(i));
            }, Qt::QueuedConnection);
        };
    };
    // Keep this test and the one on m_loyaltyOn equal to line.menu in lineOf: a card marked with a
    // menu would otherwise open an empty one.
    if (line.balance >= 1) {
        QAction* reminder = menu->addAction(::tr(QStringLiteral("{a} par WhatsApp / SMS"),
                                                 { { QStringLiteral("a"), messageKindLabel(MessageKind::debtReminder) } }));
        reminder->setObjectName(QStringLiteral("remindAction"));
        connect(reminder, &QAction::triggered, this, later(&CustomersPage::remind));
    }
    if (m_loyaltyOn) {
        QAction* points = menu->addAction(::tr(QStringLiteral("Historique des points")));
        points->setObjectName(QStringLiteral("pointsAction"));
        connect(points, &QAction::triggered, this, later(&CustomersPage::showPoints));
    }
    menu->popup(at);
}

void CustomersPage::showPoints(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const Customer customer = m_model->lineAt(row).customer;
    const QPointer<CustomersPage> self(this);
    showLoyaltyHistory(m_context, this, customer.id, customer.fullName);
    // The watched query does not follow the programme's entries, so the lines are read again by
    // hand to bring m_points up to date. The page may have been destroyed while the history was
    // open, hence the QPointer.
    if (self && m_model)
        runGuarded(this, [&] { m_model->reread(); });
}

void CustomersPage::remind(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    const CustomerWithBalance& line = m_model->lineAt(row);
    const QString owed = formatMoney(m_context.currentSession(), line.balance);
    // The amount goes in as formatted text, so the message shows what the card shows. The phone is
    // passed as the optional it is: a customer without one still reaches this call.
    showSendMessage(m_context, this, MessageKind::debtReminder, line.customer.phone,
                    MessageVariables { { QStringLiteral("client"), line.customer.fullName },
                                       { QStringLiteral("montant"), owed } });
}

void CustomersPage::collect(const CustomerWithBalance& row)
{
    const AppSession& session = m_context.requireSession();
    std::vector<PaymentMethod> methods;
    if (!runGuarded(this, [&] { methods = m_context.service<SalesService>().paymentMethods(session.establishment.id); }))
        return;
    // Without a method there is nothing to record the money with: say so instead of a dialog
    // that could not be confirmed.
    if (methods.empty()) {
        showNotice(this, ::tr(QStringLiteral("Aucun moyen de paiement actif : activez-en un dans les paramètres.")),
                   { .kind = NoticeKind::error });
        return;
    }
    // The symbol beside the field and the parsing on submit both use this one currency, so the
    // typed amount is read as it was labelled.
    const Currency currency = currentCurrency(&session);
    StandardDialog dialog(::tr(QStringLiteral("Règlement — {a}"), { { QStringLiteral("a"), row.customer.fullName } }), this);
    dialog.setObjectName(QStringLiteral("collectionDialog"));
    dialog.setFixedWidth(380);
    dialog.body()->addWidget(new QLabel(
        ::tr(QStringLiteral("Créance : {a}"), { { QStringLiteral("a"), formatMoney(&session, row.balance) } }), &dialog));
    auto* form = new QFormLayout;
    QLineEdit* amount = addField(form, ::tr(QStringLiteral("Montant")), QStringLiteral("collectionAmountField"),
                                 collectionText(&session, row.balance), &dialog, currency.symbol);
    auto* method = new QComboBox(&dialog);
    method->setObjectName(QStringLiteral("collectionMethodBox"));
    // The id travels as the item's data and is read back on submit: two methods of the same name
    // stay distinct. The list is not empty here, so index 0 exists.
    for (const PaymentMethod& candidate : methods)
        method->addItem(candidate.name, candidate.id);
    method->setCurrentIndex(0);
    form->addRow(::tr(QStringLiteral("Moyen de paiement")), method);
    dialog.body()->addLayout(form);
    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* confirm = dialog.addButton(::tr(QStringLiteral("Encaisser")), "filled", QStringLiteral("collectButton"));
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(confirm, &QPushButton::clicked, &dialog, &StandardDialog::submit);
    // A refusal shows over the dialog, which stays open with what was typed.
    dialog.setSubmit([&] {
        // Only text that cannot be parsed is stopped here; any amount that parses goes on to
        // recordCustomerPayment.
        const std::optional<qint64> typed = currency.parse(amount->text());
        if (!typed) {
            showNotice(&dialog, ::tr(QStringLiteral("Montant invalide.")), { .kind = NoticeKind::error });
            return false;
        }
        const QString methodId = method->currentData().toString();
        return runGuarded(&dialog, [&] {
            m_context.service<SalesService>().recordCustomerPayment(m_context.requireSession(), *typed, row.customer.id,
                                                                    methodId);
        });
    });

    const QPointer<CustomersPage> self(this);
    if (dialog.exec() == QDialog::Accepted && self)
        showNotice(this, ::tr(QStringLiteral("Règlement enregistré.")));
}

void CustomersPage::edit(const std::optional<Customer>& customer)
{
    const AppSession& session = m_context.requireSession();
    const Currency currency = currentCurrency(&session);
    StandardDialog dialog(customer ? ::tr(QStringLiteral("Modifier le client")) : ::tr(QStringLiteral("Nouveau client")), this);
    dialog.setObjectName(QStringLiteral("customerForm"));
    dialog.setFixedWidth(420);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    QLineEdit* name = addField(form, ::tr(QStringLiteral("Nom complet *")), QStringLiteral("customerNameField"),
                               customer ? customer->fullName : QString(), &dialog);
    // A missing phone shows as empty text and optionalText turns it back into none, so saving an
    // untouched form does not replace null with an empty string. E-mail and address do the same.
    QLineEdit* phone = addField(form, ::tr(QStringLiteral("Téléphone")), QStringLiteral("customerPhoneField"),
                                customer ? customer->phone.value_or(QString()) : QString(), &dialog);
    QLineEdit* email = addField(form, ::tr(QStringLiteral("E-mail")), QStringLiteral("customerEmailField"),
                                customer ? customer->email.value_or(QString()) : QString(), &dialog);
    QLineEdit* address = addField(form, ::tr(QStringLiteral("Adresse")), QStringLiteral("customerAddressField"),
                                  customer ? customer->address.value_or(QString()) : QString(), &dialog);
    // A new customer starts at 0, so a limit exists only once someone types one; for an existing
    // customer moneyInput writes the stored minor units as text to edit.
    QLineEdit* limit = addField(form, ::tr(QStringLiteral("Plafond de crédit (0 = illimité)")),
                                QStringLiteral("customerCreditLimitField"),
                                customer ? moneyInput(&session, customer->creditLimit) : QStringLiteral("0"), &dialog,
                                currency.symbol);
    dialog.body()->addLayout(form);
    // Each text takes at most its column's length as it is typed or pasted.
    const Table& customers = m_context.database().customers();
    limitToColumn(name, customers, "full_name");
    limitToColumn(phone, customers, "phone");
    limitToColumn(email, customers, "email");
    limitToColumn(address, customers, "address");
    QPushButton* cancel = dialog.addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* save = dialog.addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(save, &QPushButton::clicked, &dialog, &StandardDialog::submit);
    // A refusal shows over the form, which stays open with what was typed.
    dialog.setSubmit([&] {
        // Parsed before the draft is made: an unreadable limit keeps the form open and reaches no
        // service, while blank counts as 0.
        const std::optional<qint64> creditLimit = creditLimitOf(&session, limit->text());
        if (!creditLimit) {
            showNotice(&dialog, ::tr(QStringLiteral("Plafond de crédit invalide.")), { .kind = NoticeKind::error });
            return false;
        }
        return runGuarded(&dialog, [&] {
            // The name goes in as typed: checkedName trims or refuses it in the service, and
            // runGuarded shows the refusal over the form.
            const CustomerDraft draft { .fullName = name->text(), .phone = optionalText(phone->text()),
                                        .email = optionalText(email->text()), .address = optionalText(address->text()),
                                        .creditLimit = *creditLimit };
            CustomerService& service = m_context.service<CustomerService>();
            // The session is taken at the moment of saving, and each method checks its own right
            // against it, customers.update or customers.create.
            if (customer)
                service.update(m_context.requireSession(), customer->id, draft);
            else
                service.create(m_context.requireSession(), draft);
        });
    });

    const QPointer<CustomersPage> self(this);
    if (dialog.exec() == QDialog::Accepted && self)
        showNotice(this, ::tr(QStringLiteral("Client enregistré.")));
}
