/*
 * Shows a month of salaries and starts bonuses, payments and payslips from it. What is listed
 * follows from reload(): it takes the active employees, adds the bonuses typed for the month, has
 * StaffService compute the drafts, then resets the row count and the total. The view holds no pay
 * data: it asks lineOf for a row's content from m_drafts, and clicks come back as row numbers.
 * Changing month, typing a bonus or a change in the watched queries leads back to reload().
 */
#include "features/staff/presentation/payroll_tab.h"

#include "features/staff/data/staff_service.h"
#include "features/staff/domain/hire_month.h"
#include "features/staff/export/payslip_pdf.h"
#include "features/staff/presentation/pay_dialogs.h"

#include "features/sales/data/sales_service.h"

#include "features/staff/presentation/staff_tab_parts.h"

#include "core/database/watched_query.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "shared/documents/document_files.h"
#include "shared/documents/pdf_assets.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/scaled_font.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString minusSign = QString(QChar(0x2212)) + QLatin1Char(' ');

} // namespace

PayrollTab::PayrollTab(AppContext& context, WatchedQuery* employees, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_employees(employees)
{
    setObjectName(QStringLiteral("payrollTab"));
    const QDate today = SystemClock().today();
    // Held as the first of the month: from the 31st, addMonths would fall back to a shorter
    // month's last day and stay there, and pay() compares this date with the first of the current
    // month.
    m_month = QDate(today.year(), today.month(), 1);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 12, 0, 0);
    m_layout->setSpacing(12);

    auto* header = new QHBoxLayout;
    QToolButton* previous = arrowButton(AppIconKind::chevronLeft, QStringLiteral("previousMonth"), {}, this);
    connect(previous, &QToolButton::clicked, this, [this] { moveBy(-1); });
    m_monthLabel = new QLabel(this);
    m_monthLabel->setObjectName(QStringLiteral("monthLabel"));
    m_monthLabel->setProperty("role", "heading");
    QToolButton* next = arrowButton(AppIconKind::chevronRight, QStringLiteral("nextMonth"), {}, this);
    connect(next, &QToolButton::clicked, this, [this] { moveBy(1); });
    header->addWidget(previous);
    header->addWidget(m_monthLabel);
    header->addWidget(next);
    header->addStretch(1);
    auto* note = new QLabel(::tr(QStringLiteral("Absences calculées sur {a} jours ouvrés"),
                                 { { QStringLiteral("a"), StaffService::workingDays } }),
                            this);
    note->setProperty("role", "secondary");
    header->addWidget(note);
    m_layout->addLayout(header);

    // A view over the month's drafts: the lines are painted, none is a widget of its own.
    m_rows = new TabRows(this);
    m_list = new ListTable(AppIconKind::checklist, QStringLiteral("Ajoutez d'abord des employés."), this);
    m_list->setObjectName(QStringLiteral("payrollList"));
    // The view asks for a line by row, so the row count given to m_rows and the size of m_drafts
    // must agree; at() throws on a row beyond the drafts.
    m_list->showCardLines([this](int row) { return lineOf(m_drafts.at(static_cast<std::size_t>(row))); }, { .titleChips = false });
    m_list->setModel(m_rows);
    // Null for a row out of range. The pointer is good until the next reload replaces m_drafts,
    // which can happen while a dialog is open, so the handlers below pass on a copy.
    const auto draftAt = [this](int row) -> const PayslipDraft* {
        return row >= 0 && row < static_cast<int>(m_drafts.size()) ? &m_drafts[static_cast<std::size_t>(row)] : nullptr;
    };
    // A paid draft is turned away here and in the payment handler, whatever the line shows; the
    // PDF handler takes paid and unpaid drafts alike.
    connect(m_list, &ListTable::leadingLinkClicked, this, [this, draftAt](int row) {
        if (const PayslipDraft* draft = draftAt(row); draft && !draft->existing)
            editBonus(PayslipDraft(*draft));
    });
    connect(m_list, &ListTable::linkClicked, this, [this, draftAt](int row) {
        if (const PayslipDraft* draft = draftAt(row); draft && !draft->existing)
            pay(PayslipDraft(*draft));
    });
    connect(m_list, &ListTable::controlClicked, this, [this, draftAt](int row) {
        if (const PayslipDraft* draft = draftAt(row))
            openPdf(PayslipDraft(*draft));
    });
    m_layout->addWidget(m_list);
    m_footer = new QFrame(this);
    m_footer->setProperty("role", "card");
    auto* footer = new QHBoxLayout(m_footer);
    auto* label = new QLabel(::tr(QStringLiteral("Masse salariale nette du mois")), m_footer);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    footer->addWidget(label, 1);
    m_total = new QLabel(m_footer);
    m_total->setObjectName(QStringLiteral("payrollTotal"));
    QFont larger = m_total->font();
    larger.setWeight(QFont::ExtraBold);
    larger = scaledFont(larger, 1.2);
    m_total->setFont(larger);
    footer->addWidget(m_total);
    m_layout->addWidget(m_footer);
    m_layout->addStretch(1);

    connect(m_employees, &WatchedQuery::resultsChanged, this, &PayrollTab::reload);
    // The month follows what is recorded beside it: an advance, a payment, a day of absence, a sale.
    connect(m_context.service<StaffService>().watchPayrollInputs(this), &WatchedQuery::resultsChanged, this,
            &PayrollTab::reload);
    // Comes last, since it writes to the label, rows, total and footer built above.
    reload();
}

QString PayrollTab::period() const
{
    // The key shared by onPayrollOf, computeMonth and m_bonuses: 1 March 2025 gives "2025-03".
    return StaffService::periodKey(QDateTime(m_month, QTime(0, 0)));
}

QString PayrollTab::monthLabel() const
{
    // French month names come in lower case, so the first letter is raised: "mars 2025" becomes
    // "Mars 2025".
    const QString text = QLocale(I18n::localeName()).toString(m_month, QStringLiteral("MMMM yyyy"));
    return text.left(1).toUpper() + text.mid(1);
}

void PayrollTab::moveBy(int months)
{
    m_month = m_month.addMonths(months);
    reload();
}

void PayrollTab::reload()
{
    m_monthLabel->setText(monthLabel());
    // Emptied first, so a failed computation leaves an empty list, a zero total and no footer
    // instead of the previous figures.
    m_drafts.clear();
    const AppSession& session = m_context.requireSession();
    const QString month = period();
    // Someone hired later has no pay for this month: not listed rather than listed at her base.
    std::vector<Employee> active;
    for (Employee& employee : activeEmployees(*m_employees))
        if (onPayrollOf(employee, month))
            active.push_back(std::move(employee));
    QStringList ids;
    std::map<QString, qint64> bonuses;
    for (const Employee& employee : active) {
        ids << employee.id;
        // Bonuses of other months stay in m_bonuses and are not passed on: one typed for 2025-03
        // is left out of 2025-04 and found again on going back. An employee without one has no
        // entry at all.
        if (const auto bonus = m_bonuses.find({ employee.id, month }); bonus != m_bonuses.end())
            bonuses.emplace(employee.id, bonus->second);
    }
    if (!active.empty())
        runGuarded(this, [&] { m_drafts = m_context.service<StaffService>().computeMonth(session, ids, month, bonuses); });
    m_rows->reset(static_cast<int>(m_drafts.size()));
    // Paid and unpaid drafts count alike, so the total does not drop as salaries are paid.
    qint64 total = 0;
    for (const PayslipDraft& draft : m_drafts)
        total += draft.netPay();
    m_total->setText(formatMoney(&session, total));
    m_footer->setVisible(!m_drafts.empty());
}

CardLine PayrollTab::lineOf(const PayslipDraft& draft) const
{
    const AppSession* session = m_context.currentSession();
    const bool canPay = session && session->can(QStringLiteral("staff.validate"));
    CardLine line;
    line.title = draft.employee.fullName;
    QStringList parts { QStringLiteral("base ") + formatMoney(session, draft.baseSalary) };
    if (draft.absenceDeduction > 0)
        parts << QStringLiteral("absences ") + minusSign + formatMoney(session, draft.absenceDeduction);
    if (draft.commissions > 0)
        parts << QStringLiteral("commissions ") + formatMoney(session, draft.commissions);
    if (draft.bonus > 0)
        parts << QStringLiteral("prime ") + formatMoney(session, draft.bonus);
    if (draft.advances > 0)
        parts << QStringLiteral("avances ") + minusSign + formatMoney(session, draft.advances);
    line.details = parts.join(QStringLiteral(" · "));
    if (draft.existing)
        line.chips.push_back({ ::tr(QStringLiteral("Payé")), AppTheme::success() });
    line.amount = formatMoney(session, draft.netPay());
    line.amountWeight = QFont::ExtraBold;
    // Both links are left out once the month is paid, without a session, or when the user lacks
    // the right; the PDF control stays.
    if (!draft.existing && canPay) {
        line.leadingLink = ::tr(QStringLiteral("Prime"));
        line.link = ::tr(QStringLiteral("Payer"));
    }
    // Captured by value because the drawing function runs after this one has returned. The 4-pixel
    // margins leave a 20 by 20 icon in the 28 by 28 box.
    const QColor iconColor = palette().text().color();
    line.controlSize = QSize(28, 28);
    line.paintControl = [iconColor](QPainter& painter, const QRect& box) {
        paintAppIcon(painter, QRectF(box).adjusted(4, 4, -4, -4), AppIconKind::pdfFile, iconColor);
    };
    line.controlToolTip = ::tr(QStringLiteral("Bulletin PDF"));
    return line;
}

void PayrollTab::editBonus(const PayslipDraft& draft)
{
    // exec runs its own event loop, during which this tab may be destroyed; the guard is then null
    // and members must not be touched.
    const QPointer<PayrollTab> guard(this);
    BonusDialog dialog(draft, monthLabel(), currentCurrency(&m_context.requireSession()), this);
    if (dialog.exec() != QDialog::Accepted || !guard || !dialog.bonus())
        return;
    // Held in this tab's memory; nothing is saved here. reload() searches by period(), so the
    // draft's period has to be that same text. A 0 replaces an earlier bonus.
    m_bonuses[{ draft.employee.id, draft.period }] = *dialog.bonus();
    reload();
}

void PayrollTab::pay(const PayslipDraft& draft)
{
    const QPointer<PayrollTab> guard(this);
    // A month not yet begun is paid ahead of time only once the person said so: its salary is
    // not owed yet and the expense is booked today.
    const QDate today = SystemClock().today();
    // Strictly later than this month: on 15 March 2025 March is paid without a question, while
    // April asks first. The guard is tested after the answer because the tab may be gone by then.
    if (m_month > QDate(today.year(), today.month(), 1)
        && (!confirm(this, QStringLiteral("Mois à venir"),
                     ::tr(QStringLiteral("{a} n'a pas commencé : payer ce mois maintenant ?"), { { QStringLiteral("a"), monthLabel() } }),
                     QStringLiteral("Payer"))
            || !guard))
        return;
    const AppSession& session = m_context.requireSession();
    const std::vector<PaymentMethod> methods = m_context.service<SalesService>().paymentMethods(session.establishment.id);
    PayDialog dialog(draft, monthLabel(), methods, currentCurrency(&session), this);
    // The draft can be captured by reference because exec blocks while the caller's copy lives.
    // The session is asked for again at the moment of payment, not reused from before the dialog
    // opened.
    dialog.setRecord([this, &draft](const QString& methodId) {
        m_context.service<StaffService>().pay(m_context.requireSession(), draft, methodId);
    });
    if (dialog.exec() != QDialog::Accepted || !guard)
        return;
    // No reload here: a payment is among the watched payroll inputs, whose signal refreshes the
    // list.
    showNotice(this, ::tr(QStringLiteral("Salaire payé.")));
}

void PayrollTab::openPdf(const PayslipDraft& draft)
{
    // Loading the assets, building the PDF and saving it share one runGuarded, so a failure in one
    // skips the rest.
    runGuarded(this, [&] {
        const AppSession& session = m_context.requireSession();
        const PdfFonts assets = loadPdfAssets(m_context.database(), session.organization.name);
        // Kept beside the other documents (quotes, invoices), then opened.
        saveDocument(payslipFolderName,
                     payslipFileName(draft),
                     payslipPdf(draft, assets, currentCurrency(&session), session.establishment.name, session.organization.name));
    });
}
