/*
 * Collects a new expense in a modal dialog and has ExpenseService create it. showExpenseForm
 * drives the order: it builds the form, supplies the payment methods, runs the dialog and then
 * reads the created expense. save checks the amount, method and date on screen before it calls the
 * service, which applies its own checks; a refusal leaves the form open with its contents. The
 * method box and m_methods share their indexes, and both the cash hint and save rely on that.
 */
#include "features/expenses/presentation/widgets/expense_form.h"

#include "features/expenses/data/expense_service.h"
#include "features/sales/data/sales_service.h"

#include "core/database/app_database.h"
#include "shared/inputs/column_limits.h"
#include "shared/inputs/typed_days.h"
#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/field_label.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The layout moves the field into the new box, which becomes its parent; this is what disturbs the
// focus chain set right at the end of the constructor.
QWidget* labelled(const QString& text, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(fieldLabel(text, field, box));
    layout->addWidget(field);
    return box;
}

QLineEdit* lineEdit(const QString& objectName, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

// An empty optional field is passed on as absent, not as an empty string.
std::optional<QString> typedOrNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

ExpenseForm::ExpenseForm(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Nouvelle dépense")), parent)
    , m_context(context)
    , m_amount(lineEdit(QStringLiteral("expenseAmountField"), this))
    , m_date(nullptr)
    , m_label(lineEdit(QStringLiteral("expenseLabelField"), this))
    , m_category(new QComboBox(this))
    , m_method(new QComboBox(this))
    , m_payee(lineEdit(QStringLiteral("expensePayeeField"), this))
    , m_receipt(lineEdit(QStringLiteral("expenseReceiptField"), this))
    , m_cashHint(new QLabel(this))
    , m_save(nullptr)
{
    setObjectName(QStringLiteral("expenseForm"));
    setFixedWidth(520 + 48);
    const AppSession& session = m_context.requireSession();
    const QDate today = SystemClock().now().date();

    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    auto* symbol = new QLabel(currentCurrency(&session).symbol, m_amount);
    symbol->setProperty("role", "secondary");
    // The currency symbol lies inside the field, so the text must stop before it: a symbol 30
    // pixels wide gives a right margin of 38, the 8 being the gap kept on its right.
    m_amount->setTextMargins(0, 0, symbol->sizeHint().width() + 8, 0);
    auto* symbolLayout = new QHBoxLayout(m_amount);
    symbolLayout->setContentsMargins(0, 0, 8, 0);
    symbolLayout->addStretch(1);
    symbolLayout->addWidget(symbol);

    m_date = new DayField({ .label = ::tr(QStringLiteral("Date")), .helper = std::nullopt,
                            .firstDay = today.addDays(-366), .lastDay = today },
                          this);
    m_date->setObjectName(QStringLiteral("expenseDateField"));
    m_date->setText(CalendarDay::display(CalendarDay::of(SystemClock().now())));
    // Each text takes at most its column's length as it is typed or pasted.
    const Table& expenses = m_context.database().expenses();
    limitToColumn(m_label, expenses, "description");
    limitToColumn(m_payee, expenses, "payee");
    limitToColumn(m_receipt, expenses, "reference");
    m_label->setPlaceholderText(::tr(QStringLiteral("Ex. : facture électricité novembre")));
    m_category->setObjectName(QStringLiteral("expenseCategoryBox"));
    m_method->setObjectName(QStringLiteral("expenseMethodBox"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Read as typed: what was paid and what for, then when, then the rest.
    grid->addWidget(labelled(::tr(QStringLiteral("Montant *")), m_amount, this), 0, 0);
    grid->addWidget(labelled(::tr(QStringLiteral("Libellé *")), m_label, this), 1, 0, 1, 2);
    grid->addWidget(m_date, 2, 0, Qt::AlignBottom);
    grid->addWidget(labelled(::tr(QStringLiteral("Catégorie")), m_category, this), 2, 1);
    grid->addWidget(labelled(::tr(QStringLiteral("Payée par *")), m_method, this), 3, 0);
    grid->addWidget(labelled(::tr(QStringLiteral("Bénéficiaire")), m_payee, this), 3, 1);
    grid->addWidget(labelled(::tr(QStringLiteral("N° de reçu / justificatif")), m_receipt, this), 4, 0);
    body()->addLayout(grid);

    m_cashHint->setObjectName(QStringLiteral("expenseCashHint"));
    m_cashHint->setProperty("role", "secondary");
    m_cashHint->setWordWrap(true);
    m_cashHint->setText(::tr(QStringLiteral("Payée en espèces : le montant sort de votre session de caisse ouverte.")));
    body()->addSpacing(8);
    body()->addWidget(m_cashHint);
    m_cashHint->hide();

    // Active categories only; one deactivated meanwhile drops out of the list.
    m_category->addItem(QStringLiteral("—"));
    WatchedQuery* categories =
        m_context.service<ExpenseService>().watchCategories(session.establishment.id, true, this);
    // Run once directly and then on each change of the active categories. The choice is read
    // before clear() wipes it; if its id is no longer listed, findData gives -1 and the box falls
    // back to the dash.
    const auto fillCategories = [this, categories] {
        const QVariant chosen = m_category->currentData();
        m_category->clear();
        m_category->addItem(QStringLiteral("—"));
        for (const ExpenseCategory& category : ExpenseService::categoriesOf(*categories))
            m_category->addItem(category.name, category.id);
        const int index = m_category->findData(chosen);
        m_category->setCurrentIndex(index < 0 ? 0 : index);
    };
    connect(categories, &WatchedQuery::resultsChanged, this, fillCategories);
    fillCategories();

    connect(m_method, &QComboBox::currentIndexChanged, this, &ExpenseForm::showCashHint);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveButton"));
    // Makes Enter trigger the save button.
    m_save->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ExpenseForm::save);
    // Tab follows the form as it reads, row by row: the labelled boxes above moved the fields
    // in the focus chain when they took them in.
    const QList<QWidget*> order { m_amount, m_label, m_date->lineEdit(), m_category, m_method, m_payee, m_receipt, cancel, m_save };
    // Each call places one field right after the previous one, so the pairs have to be chained
    // from first to last.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    m_amount->setFocus();
}

// Must be called before the form is shown, since the constructor leaves the method box empty and
// save refuses to go on without a method.
void ExpenseForm::setPaymentMethods(std::vector<PaymentMethod> methods)
{
    // Replaced before the box is refilled, because clear() and the first addItem can emit
    // currentIndexChanged, and showCashHint then looks the index up in m_methods.
    m_methods = std::move(methods);
    m_method->clear();
    for (const PaymentMethod& method : m_methods)
        m_method->addItem(method.name, method.id);
    m_method->setCurrentIndex(m_methods.empty() ? -1 : 0);
    // Called directly as well, because an index that does not change emits no signal, for instance
    // an empty list given to an empty box.
    showCashHint();
}

// Today gives no moment, so the service takes the current time; another day is set at noon. If it
// is the 10th at 09:00, choosing the 8th gives the 8th at 12:00. Noon today would be 10800 s
// ahead, beyond the 300 s the service accepts.
std::optional<QDateTime> ExpenseForm::expenseMoment(const QDate& chosen, const QDateTime& now)
{
    if (!chosen.isValid() || chosen == now.date())
        return std::nullopt;
    return QDateTime(chosen, QTime(12, 0));
}

void ExpenseForm::showCashHint()
{
    const int index = m_method->currentIndex();
    // The index is -1 while the box is empty, so the range is checked before m_methods is read.
    m_cashHint->setVisible(index >= 0 && index < int(m_methods.size()) && m_methods[std::size_t(index)].affectsCash);
}

void ExpenseForm::save()
{
    const AppSession& session = m_context.requireSession();
    const std::optional<qint64> amount = currentCurrency(&session).parse(m_amount->text());
    // Text that does not parse and amounts of zero or less stop here, before the service is
    // called.
    if (!amount || *amount < 1) {
        showNotice(this, ::tr(QStringLiteral("Montant invalide.")), { .kind = NoticeKind::error });
        return;
    }
    const int methodIndex = m_method->currentIndex();
    // Said, never a silent no-op: without a method the expense cannot be paid.
    if (methodIndex < 0 || methodIndex >= int(m_methods.size())) {
        showNotice(this, ::tr(QStringLiteral("Aucun moyen de paiement actif : activez-en un dans les paramètres.")),
                   { .kind = NoticeKind::error });
        return;
    }

    // A date that names no day is refused, never replaced by today's.
    const std::optional<QString> day = runGuarded(this, [&] { return requireTypedDay(m_date->text(), ::tr(QStringLiteral("Date"))); });
    if (!day) {
        // Focus goes back to the date with its text selected, so that typing replaces it.
        m_date->lineEdit()->setFocus();
        m_date->lineEdit()->selectAll();
        return;
    }
    // Disabled only after the checks that return early, so those leave the button usable; a second
    // click cannot submit the same expense while the first is being handled.
    m_save->setEnabled(false);
    // The checked day is read back in ISO form, not in the form the user typed.
    const QDate chosen = QDate::fromString(*day, Qt::ISODate);
    const QVariant category = m_category->currentData();
    const ExpenseDraft draft {
        .amount = *amount,
        .description = m_label->text(),
        .paymentMethodId = m_methods[std::size_t(methodIndex)].id,
        .categoryId = category.isValid() ? std::optional<QString>(category.toString()) : std::nullopt,
        .payee = typedOrNone(m_payee->text()),
        .reference = typedOrNone(m_receipt->text()),
        .expenseDate = expenseMoment(chosen, SystemClock().now()),
    };
    const QPointer<ExpenseForm> self(this);
    const std::optional<Expense> created =
        runGuarded(this, [&] { return m_context.service<ExpenseService>().create(session, draft); });
    // The form may be gone once the guarded call returns; no member may be touched before this
    // test.
    if (!self)
        return;
    // Enabled again whatever the outcome, so a refused expense can be corrected and sent again.
    m_save->setEnabled(true);
    if (created) {
        // Stored before accept() ends exec(), because showExpenseForm reads it right after. A
        // cancelled form leaves it empty.
        m_created = created;
        // On the screen below: the dialog closes at once.
        showNotice(parentWidget() ? parentWidget() : this, ::tr(QStringLiteral("Dépense enregistrée.")));
        accept();
    }
}

std::optional<Expense> showExpenseForm(AppContext& context, QWidget* parent)
{
    // Kept on the heap behind a QPointer because the parent owns the form and may delete it during
    // exec(); the pointer then turns null and the function returns no expense.
    const QPointer<ExpenseForm> form = new ExpenseForm(context, parent);
    const AppSession& session = context.requireSession();
    form->setPaymentMethods(context.service<SalesService>().paymentMethods(session.establishment.id));
    form->exec();
    if (!form)
        return std::nullopt;
    // Copied out before the form that holds it is deleted.
    const std::optional<Expense> created = form->created();
    delete form;
    return created;
}
