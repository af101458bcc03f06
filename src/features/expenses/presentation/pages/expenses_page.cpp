/*
 * Shows the expenses of one period in a table, with a summary line and two filters, and starts
 * creation and cancellation. m_filter is the one state behind the list: the period selector,
 * category box and cancelled chip each change it, then call watchList, which replaces the watched
 * query, and showList redraws the summary and table from that query's results. Writes go to
 * ExpenseService and the table is not touched after them; it is redrawn when the query reports new
 * results. The session's permissions decide which buttons are created.
 */
#include "features/expenses/presentation/pages/expenses_page.h"

#include "features/expenses/presentation/widgets/expense_categories_dialog.h"
#include "features/expenses/presentation/widgets/expense_form.h"
#include "features/reports/presentation/widgets/period_selector.h"

#include "core/database/watched_query.h"
#include "core/errors/failure_text.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The order matches the header labels set in the constructor. actionColumn has to stay last,
// because the table is created with actionColumn + 1 columns, which gives 8.
enum Column { dateColumn, numberColumn, labelColumn, categoryColumn, payeeColumn, methodColumn, amountColumn, actionColumn };

// Page indexes in m_states; the constructor inserts the table, the empty notice and the failure
// label in this order, and setCurrentIndex relies on it.
enum State { listState, emptyState, failureState };

// The item comes back without an owner; the table takes it over in setItem.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment);
    return item;
}

// The tooltip lines of a label; these texts stay French in both languages.
QString labelTooltip(const ExpenseRow& row)
{
    // A cancelled expense with receipt "R-7", entered by Awa, for the reason "Doublon" gives three
    // lines: receipt, author, reason. Without a receipt and not cancelled, only the author line is
    // left.
    QStringList lines;
    if (row.expense.reference)
        lines << QStringLiteral("Justificatif : ") + *row.expense.reference;
    lines << QStringLiteral("Saisie par ") + row.userName;
    if (row.expense.status == QStringLiteral("cancelled"))
        lines << QStringLiteral("Annulée : ") + row.expense.cancelReason.value_or(QString());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// m_filter takes its bounds from m_period, so m_period must stay declared before it in the class:
// members are initialised in declaration order, whatever the order written here.
ExpensesPage::ExpensesPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_period(ReportPeriod::of(PeriodKind::month, SystemClock().now()))
    , m_filter { .categoryId = std::nullopt, .from = m_period.start(), .to = m_period.end(), .includeCancelled = false }
{
    setObjectName(QStringLiteral("expensesPage"));
    const AppSession& session = m_context.requireSession();
    ExpenseService& service = m_context.service<ExpenseService>();

    // The defaults, once per opening, without waiting and without a word on failure.
    QTimer::singleShot(0, this, [this] {
        // With the page as the timer's context, the call is dropped if the page is destroyed
        // before the event loop gets to it.
        try {
            m_context.service<ExpenseService>().ensureDefaultCategories(m_context.requireSession());
        } catch (...) {
        }
    });

    QList<QWidget*> actions;
    // The rights are read once, while the page is built; a button the session has no right to is
    // not created at all, rather than disabled.
    if (session.can(QStringLiteral("finance.update"))) {
        auto* categories = new QPushButton(::tr(QStringLiteral("Catégories")));
        categories->setObjectName(QStringLiteral("categoriesButton"));
        categories->setIcon(appIcon(AppIconKind::boxTree, AppTheme::light().primary()));
        connect(categories, &QPushButton::clicked, this, [this] {
            ExpenseCategoriesDialog dialog(m_context, this);
            dialog.exec();
        });
        actions << categories;
    }
    if (session.can(QStringLiteral("finance.create"))) {
        auto* create = new QPushButton(::tr(QStringLiteral("Nouvelle dépense")));
        create->setObjectName(QStringLiteral("newExpenseButton"));
        create->setProperty("variant", "filled");
        create->setIcon(appIcon(AppIconKind::add, Qt::white));
        connect(create, &QPushButton::clicked, this, [this] { showExpenseForm(m_context, this); });
        actions << create;
    }

    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    // The filter bounds are set before watchList, which reads m_filter when it opens the new
    // query. m_period alone has no effect on the list.
    m_periodSelector = new PeriodSelector(m_period, [this](const ReportPeriod& period) {
        m_period = period;
        m_periodSelector->setPeriod(period);
        m_filter.from = period.start();
        m_filter.to = period.end();
        watchList();
    }, body);
    layout->addWidget(m_periodSelector);

    auto* filters = new QHBoxLayout;
    filters->setSpacing(12);
    m_categoryFilter = new QComboBox(body);
    m_categoryFilter->setObjectName(QStringLiteral("categoryFilter"));
    m_categoryFilter->setFixedWidth(280);
    m_categoryFilter->setAccessibleName(::tr(QStringLiteral("Catégorie")));
    filters->addWidget(m_categoryFilter);
    m_cancelledChip = new QPushButton(::tr(QStringLiteral("Afficher les annulées")), body);
    m_cancelledChip->setObjectName(QStringLiteral("showCancelledChip"));
    m_cancelledChip->setCheckable(true);
    m_cancelledChip->setProperty("variant", "tonal");
    filters->addWidget(m_cancelledChip);
    filters->addStretch(1);
    m_summary = new QLabel(body);
    m_summary->setObjectName(QStringLiteral("expensesSummary"));
    // Rich text is needed for the bold total, which is why showList escapes the formatted amount
    // before inserting it.
    m_summary->setTextFormat(Qt::RichText);
    filters->addWidget(m_summary);
    layout->addLayout(filters);

    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("expensesCard"));
    card->setProperty("role", "card");
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(1, 1, 1, 1);
    m_states = new QStackedWidget(card);
    m_table = new QTableWidget(0, actionColumn + 1, m_states);
    m_table->setObjectName(QStringLiteral("expensesTable"));
    m_table->setHorizontalHeaderLabels({ ::tr(QStringLiteral("Date")), QStringLiteral("N°"),
                                         ::tr(QStringLiteral("Libellé")), ::tr(QStringLiteral("Catégorie")),
                                         ::tr(QStringLiteral("Bénéficiaire")), ::tr(QStringLiteral("Mode")),
                                         ::tr(QStringLiteral("Montant")), QString() });
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(44);
    m_table->setShowGrid(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setWordWrap(false);
    QHeaderView* header = m_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // This sets the mode of every column, so the stretch of the label column has to come after it
    // or it would be overwritten. The label then takes the width the other columns leave.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(labelColumn, QHeaderView::Stretch);
    // The header item exists only once setHorizontalHeaderLabels has run; before that the call
    // returns null.
    m_table->horizontalHeaderItem(amountColumn)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_table->setStyleSheet(QStringLiteral("QTableWidget { border: none; border-radius: 12px; }"
                                          "QTableWidget::item { padding: 0 10px; border-bottom: 1px solid %1; }"
                                          "QHeaderView::section { padding: 10px 10px; }")
                               .arg(cssColor(AppTheme::light().outlineVariant())));
    m_states->insertWidget(listState, m_table);
    auto* empty = new EmptyState(AppIconKind::receipt, QStringLiteral("Aucune dépense sur la période."), nullptr, m_states);
    empty->setObjectName(QStringLiteral("expensesEmpty"));
    m_states->insertWidget(emptyState, empty);
    m_failure = new QLabel(m_states);
    m_failure->setObjectName(QStringLiteral("expensesFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_states->insertWidget(failureState, m_failure);
    cardLayout->addWidget(m_states);
    layout->addWidget(card, 1);

    auto* scaffold = new PageScaffold(QStringLiteral("Dépenses"),
                                      QStringLiteral("Charges de fonctionnement : loyer, électricité, salaires, transport…"),
                                      actions, body, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scaffold);

    // Passing false keeps deactivated categories in the filter, so expenses filed under them can
    // still be looked up.
    m_categories = service.watchCategories(session.establishment.id, false, this);
    connect(m_categories, &WatchedQuery::resultsChanged, this, &ExpensesPage::showCategories);
    showCategories();
    // activated fires only on a choice made by the user. showCategories clears and refills the
    // box, and with currentIndexChanged each refill would restart the list query.
    connect(m_categoryFilter, &QComboBox::activated, this, [this](int index) {
        // The first entry was added without data, so its QVariant is invalid and becomes "no
        // category", which the filter reads as all of them.
        const QVariant id = m_categoryFilter->itemData(index);
        m_filter.categoryId = id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt;
        watchList();
    });
    connect(m_cancelledChip, &QPushButton::toggled, this, [this](bool checked) {
        m_filter.includeCancelled = checked;
        watchList();
    });
    // Comes last because watchList may at once write to the table, the summary, the failure label
    // and the stack, which must all exist by then.
    watchList();
}

// Refills the box from the watched categories, at opening and again on each change of the results,
// while keeping the user's choice.
void ExpensesPage::showCategories()
{
    // The choice is read from m_filter and not from the box, since clear() on the next line
    // empties the box.
    const QVariant chosen = m_filter.categoryId ? QVariant(*m_filter.categoryId) : QVariant();
    m_categoryFilter->clear();
    m_categoryFilter->addItem(::tr(QStringLiteral("Toutes les catégories")));
    for (const ExpenseCategory& category : ExpenseService::categoriesOf(*m_categories))
        m_categoryFilter->addItem(category.name, category.id);
    // Entry 0 stands for all categories, so the ids start at 1: with three categories and the
    // second one chosen, findData returns 2.
    const int index = chosen.isValid() ? m_categoryFilter->findData(chosen) : 0;
    m_categoryFilter->setCurrentIndex(index < 0 ? 0 : index);
}

// Opens a query for the present filter and shows its first results. The filter is handed over when
// the query is created, so each filter change comes through here.
void ExpensesPage::watchList()
{
    // The old query goes first, and its connections with it, so late results for the previous
    // filter cannot reach showList. The null matters when watchExpenses throws: the next call then
    // deletes a null pointer, which does nothing, instead of a dangling one.
    delete m_expenses;
    m_expenses = nullptr;
    try {
        m_expenses = m_context.service<ExpenseService>().watchExpenses(m_context.requireSession().establishment.id,
                                                                        m_filter, this);
    } catch (...) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), failureText(std::current_exception()) } }));
        m_states->setCurrentIndex(failureState);
        // Otherwise the count and total of the previous filter would stay next to the error.
        m_summary->clear();
        return;
    }
    connect(m_expenses, &WatchedQuery::resultsChanged, this, &ExpensesPage::showList);
    connect(m_expenses, &WatchedQuery::failed, this, [this] {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_expenses->errorText() } }));
        m_states->setCurrentIndex(failureState);
    });
    // Draws what the query holds now, without waiting for the first resultsChanged; this also
    // brings the stack back from the failure page.
    showList();
}

// Redraws everything from m_expenses, which must not be null; it is called by watchList after a
// successful opening and by the query's own signal.
void ExpensesPage::showList()
{
    const AppSession& session = m_context.requireSession();
    const std::vector<ExpenseRow> rows = ExpenseService::expensesOf(*m_expenses);
    qint64 total = 0;
    int counted = 0;
    for (const ExpenseRow& row : rows) {
        // Cancelled rows may be listed but are not money spent. With rows of 5000 validated, 2000
        // cancelled and 3000 validated, the summary says 2 expenses and a total of 8000 while the
        // table shows three lines.
        if (row.expense.status == QStringLiteral("validated")) {
            ++counted;
            total += row.expense.amount;
        }
    }
    // The joining text stays French in both languages.
    m_summary->setText(QString::number(counted) + QStringLiteral(" dépense(s) — total : <b>")
                       + formatMoney(&session, total).toHtmlEscaped() + QStringLiteral("</b>"));
    // The summary is already set to zero here. Rows from an earlier draw stay in the hidden table
    // until the next non-empty result rebuilds it.
    if (rows.empty()) {
        m_states->setCurrentIndex(emptyState);
        return;
    }

    const QColor grey = AppTheme::light().secondaryText();
    const QLocale locale(I18n::localeName());
    const bool canCancel = session.can(QStringLiteral("finance.cancel"));
    // Going through zero rows removes the old items and cell widgets. Without it, a line whose new
    // expense gets no action widget could keep the chip or button of the expense shown there
    // before.
    m_table->setRowCount(0);
    m_table->setRowCount(int(rows.size()));
    for (int line = 0; line < int(rows.size()); ++line) {
        const ExpenseRow& row = rows[std::size_t(line)];
        const bool cancelled = row.expense.status == QStringLiteral("cancelled");
        m_table->setItem(line, dateColumn, cell(locale.toString(row.expense.expenseDate.date(), QStringLiteral("dd/MM/yyyy"))));
        QTableWidgetItem* number = cell(row.expense.expenseNumber.value_or(QStringLiteral("—")));
        QFont small = number->font();
        small.setPixelSize(12);
        number->setFont(small);
        m_table->setItem(line, numberColumn, number);
        QTableWidgetItem* label = cell(row.expense.description);
        label->setToolTip(labelTooltip(row));
        m_table->setItem(line, labelColumn, label);
        m_table->setItem(line, categoryColumn, cell(row.category ? row.category->name : QStringLiteral("—")));
        m_table->setItem(line, payeeColumn, cell(row.expense.payee.value_or(QStringLiteral("—"))));
        m_table->setItem(line, methodColumn, cell(row.method ? row.method->name : QStringLiteral("—")));
        QTableWidgetItem* amount = cell(formatMoney(&session, row.expense.amount), Qt::AlignRight | Qt::AlignVCenter);
        QFont semiBold = amount->font();
        semiBold.setWeight(QFont::DemiBold);
        amount->setFont(semiBold);
        m_table->setItem(line, amountColumn, amount);
        // The action cell has three outcomes: a chip for a cancelled expense, a button for another
        // one when the session may cancel, and nothing otherwise.
        if (cancelled) {
            label->setForeground(grey);
            amount->setForeground(grey);
            auto* chip = new StatusChip(::tr(QStringLiteral("Annulée")), AppTheme::light().error());
            chip->setObjectName(QStringLiteral("cancelledChip"));
            m_table->setCellWidget(line, actionColumn, chip);
        } else if (canCancel) {
            auto* button = new QToolButton;
            button->setObjectName(QStringLiteral("cancelExpenseButton"));
            button->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
            button->setIconSize(QSize(20, 20));
            button->setToolTip(::tr(QStringLiteral("Annuler la dépense")));
            button->setAutoRaise(true);
            // Copied for the lambda, because the button outlives rows, which is destroyed when
            // this method returns.
            const Expense expense = row.expense;
            connect(button, &QToolButton::clicked, this, [this, expense] { cancelExpense(expense); });
            m_table->setCellWidget(line, actionColumn, button);
        }
    }
    m_states->setCurrentIndex(listState);
}

// Asks for a reason, then lets the service write the reversal; an expense is not removed from the
// list here.
void ExpensesPage::cancelExpense(const Expense& expense)
{
    const QPointer<ExpensesPage> self(this);
    const std::optional<QString> reason =
        promptText(this, QStringLiteral("Annuler la dépense ") + expense.expenseNumber.value_or(QString()),
                   QStringLiteral("Motif de l'annulation"), { .ok = QStringLiteral("Annuler la dépense"), .destroys = true });
    // The prompt lets events run while it is open, so the page may be gone when it returns. self
    // is tested before m_context is used, and no reason means nothing is cancelled.
    if (!self || !reason)
        return;
    runGuarded(this, [&] { m_context.service<ExpenseService>().cancel(m_context.requireSession(), expense.id, *reason); },
               ::tr(QStringLiteral("Dépense annulée.")));
}
