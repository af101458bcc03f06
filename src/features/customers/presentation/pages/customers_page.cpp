#include "features/customers/presentation/pages/customers_page.h"

#include "features/loyalty/loyalty_service.h"
#include "features/loyalty/presentation/loyalty_history_dialog.h"
#include "features/messaging/whatsapp_button.h"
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
#include "shared/widgets/notices.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/standard_dialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {

enum State { listState, emptyState, failureState };

// One line of the list; a click runs `onClick` when there is one.
class CustomerLine final : public QFrame
{
public:
    explicit CustomerLine(QWidget* parent)
        : QFrame(parent)
    {
    }
    std::function<void()> onClick;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (onClick && event->button() == Qt::LeftButton)
            onClick();
        QFrame::mouseReleaseEvent(event);
    }
};

QLabel* badge(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(name.isEmpty() ? QString() : name.left(1).toUpper(), parent);
    label->setFixedSize(36, 36);
    label->setAlignment(Qt::AlignCenter);
    const AppTheme theme = AppTheme::light();
    label->setStyleSheet(QStringLiteral("border-radius: 18px; background: %1; color: %2; font-weight: 700;")
                             .arg(cssColor(theme.primaryContainer()), cssColor(theme.onPrimaryContainer())));
    return label;
}

QFrame* thinDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(AppTheme::light().outlineVariant())));
    return line;
}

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

    m_states = new QStackedWidget(body);
    auto* card = new QFrame(m_states);
    card->setObjectName(QStringLiteral("customersCard"));
    card->setProperty("role", "card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    auto* scroll = new QScrollArea(card);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget(scroll);
    m_list->setObjectName(QStringLiteral("customersList"));
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    cardLayout->addWidget(scroll);
    m_states->insertWidget(listState, card);
    auto* empty = new EmptyState(AppIconKind::people, QStringLiteral("Aucun client."), nullptr, m_states);
    empty->setObjectName(QStringLiteral("customersEmpty"));
    m_states->insertWidget(emptyState, empty);
    m_failure = new QLabel(m_states);
    m_failure->setObjectName(QStringLiteral("customersFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_states->insertWidget(failureState, m_failure);
    layout->addWidget(m_states, 1);

    auto* scaffold = new PageScaffold(QStringLiteral("Clients"), std::nullopt, actions, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    try {
        m_customers = m_context.service<CustomerService>().watchCustomers(session.establishment.id, this);
    } catch (...) {
        m_failure->setText(failureText(std::current_exception()));
        m_states->setCurrentIndex(failureState);
        return;
    }
    connect(m_customers, &WatchedQuery::resultsChanged, this, &CustomersPage::showList);
    connect(m_customers, &WatchedQuery::failed, this, [this] {
        m_failure->setText(m_customers->errorText());
        m_total->clear();
        m_states->setCurrentIndex(failureState);
    });
    showList();
}

QString CustomersPage::collectionText(const AppSession* session, qint64 balance) { return moneyInput(session, balance); }

std::optional<qint64> CustomersPage::creditLimitOf(const AppSession* session, const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return 0;
    return parseMoney(session, typed);
}

void CustomersPage::showList()
{
    const AppSession& session = m_context.requireSession();
    const std::vector<CustomerWithBalance> rows = CustomerService::customersOf(*m_customers);
    QHash<QString, qint64> points;
    if (m_loyaltyOn) {
        try {
            points = m_context.service<LoyaltyService>().balances();
        } catch (...) {
        }
    }
    // The old lines go later: this may run from a click on one of them.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    if (rows.empty()) {
        m_total->clear();
        m_states->setCurrentIndex(emptyState);
        return;
    }
    qint64 total = 0;
    for (const CustomerWithBalance& row : rows)
        total += row.balance;
    m_total->setText(::tr(QStringLiteral("Total des créances : {a}"), { { QStringLiteral("a"), formatMoney(&session, total) } }));

    const AppTheme theme = AppTheme::light();
    const QColor deepOrange = AppTheme::accents().deepOrange;
    const bool canUpdate = session.can(QStringLiteral("customers.update"));
    const bool canCollect = session.can(QStringLiteral("sales.update"));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const CustomerWithBalance& row = rows[i];
        const Customer& customer = row.customer;
        auto* line = new CustomerLine(m_list);
        line->setObjectName(QStringLiteral("customerLine"));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(16, 10, 16, 10);
        h->setSpacing(12);
        h->addWidget(badge(customer.fullName, line));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(customer.fullName, line);
        name->setObjectName(QStringLiteral("customerName"));
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        texts->addWidget(name);
        QStringList contact;
        if (customer.phone && !customer.phone->isEmpty())
            contact << *customer.phone;
        if (customer.email && !customer.email->isEmpty())
            contact << *customer.email;
        auto* contactLabel = new QLabel(contact.join(QStringLiteral("  •  ")), line);
        contactLabel->setObjectName(QStringLiteral("customerContact"));
        contactLabel->setProperty("role", "caption");
        texts->addWidget(contactLabel);
        h->addLayout(texts, 1);
        if (canUpdate) {
            line->setCursor(Qt::PointingHandCursor);
            line->onClick = [this, customer] { edit(customer); };
        }

        if (m_loyaltyOn) {
            auto* chip = new QToolButton(line);
            chip->setObjectName(QStringLiteral("pointsChip"));
            chip->setText(QStringLiteral("★ ") + ::tr(QStringLiteral("{a} pts"), { { QStringLiteral("a"), QString::number(points.value(customer.id, 0)) } }));
            chip->setToolTip(::tr(QStringLiteral("Historique des points")));
            chip->setStyleSheet(QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 12px; padding: 2px 10px; color: %2; }")
                                    .arg(cssColor(theme.outlineVariant()), cssColor(AppTheme::accents().orange)));
            connect(chip, &QToolButton::clicked, this, [this, customer] {
                const QPointer<CustomersPage> self(this);
                showLoyaltyHistory(m_context, this, customer.id, customer.fullName);
                if (self)
                    showList();
            });
            h->addWidget(chip);
        }
        if (row.balance < 1) {
            auto* settled = new QLabel(::tr(QStringLiteral("À jour")), line);
            settled->setObjectName(QStringLiteral("customerSettled"));
            settled->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(AppTheme::success())));
            h->addWidget(settled);
        } else {
            const QString owed = formatMoney(&session, row.balance);
            auto* due = new QLabel(::tr(QStringLiteral("Dû : {a}"), { { QStringLiteral("a"), owed } }), line);
            due->setObjectName(QStringLiteral("customerDue"));
            due->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(deepOrange)));
            h->addWidget(due);
            const QString fullName = customer.fullName;
            h->addWidget(new WhatsAppButton(m_context, MessageKind::debtReminder, customer.phone,
                                            [fullName, owed] {
                                                return MessageVariables { { QStringLiteral("client"), fullName },
                                                                          { QStringLiteral("montant"), owed } };
                                            },
                                            QString(), line));
            if (canCollect) {
                auto* collectButton = new QPushButton(::tr(QStringLiteral("Encaisser")), line);
                collectButton->setObjectName(QStringLiteral("collectButton"));
                connect(collectButton, &QPushButton::clicked, this, [this, row] { collect(row); });
                h->addWidget(collectButton);
            }
        }
        if (i > 0)
            m_rows->addWidget(thinDivider(m_list));
        m_rows->addWidget(line);
    }
    m_rows->addStretch(1);
    m_states->setCurrentIndex(listState);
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
    QLineEdit* phone = addField(form, ::tr(QStringLiteral("Téléphone")), QStringLiteral("customerPhoneField"),
                                customer ? customer->phone.value_or(QString()) : QString(), &dialog);
    QLineEdit* email = addField(form, ::tr(QStringLiteral("E-mail")), QStringLiteral("customerEmailField"),
                                customer ? customer->email.value_or(QString()) : QString(), &dialog);
    QLineEdit* address = addField(form, ::tr(QStringLiteral("Adresse")), QStringLiteral("customerAddressField"),
                                  customer ? customer->address.value_or(QString()) : QString(), &dialog);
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
        const std::optional<qint64> creditLimit = creditLimitOf(&session, limit->text());
        if (!creditLimit) {
            showNotice(&dialog, ::tr(QStringLiteral("Plafond de crédit invalide.")), { .kind = NoticeKind::error });
            return false;
        }
        return runGuarded(&dialog, [&] {
            const CustomerDraft draft { .fullName = name->text(), .phone = optionalText(phone->text()),
                                        .email = optionalText(email->text()), .address = optionalText(address->text()),
                                        .creditLimit = *creditLimit };
            CustomerService& service = m_context.service<CustomerService>();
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
