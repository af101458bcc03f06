#include "features/staff/presentation/payroll_tab.h"

#include "features/staff/data/staff_service.h"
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
#include "shared/widgets/empty_state.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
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

    connect(m_employees, &WatchedQuery::resultsChanged, this, &PayrollTab::reload);
    reload();
}

QString PayrollTab::period() const
{
    return StaffService::periodKey(QDateTime(m_month, QTime(0, 0)));
}

QString PayrollTab::monthLabel() const
{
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
    const RebuiltContent content(m_content, m_layout, this, QStringLiteral("payrollContent"));
    QVBoxLayout* layout = content.layout();
    m_drafts.clear();

    const AppSession& session = m_context.requireSession();
    const std::vector<Employee> active = activeEmployees(*m_employees);
    if (active.empty()) {
        layout->addWidget(new EmptyState(AppIconKind::checklist, QStringLiteral("Ajoutez d'abord des employés."), nullptr, m_content));
        return;
    }
    const QString month = period();
    QStringList ids;
    std::map<QString, qint64> bonuses;
    for (const Employee& employee : active) {
        ids << employee.id;
        if (const auto bonus = m_bonuses.find({ employee.id, month }); bonus != m_bonuses.end())
            bonuses.emplace(employee.id, bonus->second);
    }
    const bool ok = runGuarded(this, [&] { m_drafts = m_context.service<StaffService>().computeMonth(session, ids, month, bonuses); });
    if (!ok)
        return;

    const bool canPay = session.can(QStringLiteral("staff.validate"));
    QVBoxLayout* list = nullptr;
    QFrame* card = listCard(m_content, list);
    qint64 total = 0;
    for (std::size_t index = 0; index < m_drafts.size(); ++index) {
        const PayslipDraft& draft = m_drafts[index];
        total += draft.netPay();
        if (index > 0)
            list->addWidget(listDivider(card));
        auto* line = new QWidget(card);
        line->setObjectName(QStringLiteral("payrollRow"));
        line->setProperty("employeeId", draft.employee.id);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(draft.employee.fullName, line));
        QStringList parts { QStringLiteral("base ") + formatMoney(&session, draft.baseSalary) };
        if (draft.absenceDeduction > 0)
            parts << QStringLiteral("absences ") + minusSign + formatMoney(&session, draft.absenceDeduction);
        if (draft.commissions > 0)
            parts << QStringLiteral("commissions ") + formatMoney(&session, draft.commissions);
        if (draft.bonus > 0)
            parts << QStringLiteral("prime ") + formatMoney(&session, draft.bonus);
        if (draft.advances > 0)
            parts << QStringLiteral("avances ") + minusSign + formatMoney(&session, draft.advances);
        auto* details = new QLabel(parts.join(QStringLiteral(" · ")), line);
        details->setObjectName(QStringLiteral("payrollDetails"));
        details->setProperty("role", "secondary");
        texts->addWidget(details);
        row->addLayout(texts, 1);
        auto* net = new QLabel(formatMoney(&session, draft.netPay()), line);
        net->setObjectName(QStringLiteral("payrollNet"));
        QFont heavy = net->font();
        heavy.setWeight(QFont::ExtraBold);
        net->setFont(heavy);
        row->addWidget(net);
        if (draft.existing) {
            auto* chip = new StatusChip(QStringLiteral("Payé"), AppTheme::success(), line);
            chip->setObjectName(QStringLiteral("paidChip"));
            row->addWidget(chip);
        } else if (canPay) {
            auto* bonus = new QPushButton(::tr(QStringLiteral("Prime")), line);
            bonus->setObjectName(QStringLiteral("bonusButton"));
            bonus->setProperty("variant", "text");
            connect(bonus, &QPushButton::clicked, this, [this, draft] { editBonus(draft); });
            row->addWidget(bonus);
        }
        auto* pdf = new QToolButton(line);
        pdf->setObjectName(QStringLiteral("pdfButton"));
        pdf->setIcon(appIcon(AppIconKind::pdfFile, palette().text().color()));
        pdf->setToolTip(::tr(QStringLiteral("Bulletin PDF")));
        connect(pdf, &QToolButton::clicked, this, [this, draft] { openPdf(draft); });
        row->addWidget(pdf);
        if (!draft.existing && canPay) {
            auto* payButton = new QPushButton(::tr(QStringLiteral("Payer")), line);
            payButton->setObjectName(QStringLiteral("payButton"));
            payButton->setProperty("variant", "filled");
            connect(payButton, &QPushButton::clicked, this, [this, draft] { pay(draft); });
            row->addWidget(payButton);
        }
        list->addWidget(line);
    }
    list->addWidget(listDivider(card));
    auto* footer = new QHBoxLayout;
    auto* label = new QLabel(::tr(QStringLiteral("Masse salariale nette du mois")), card);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    footer->addWidget(label, 1);
    auto* sum = new QLabel(formatMoney(&session, total), card);
    sum->setObjectName(QStringLiteral("payrollTotal"));
    QFont larger = sum->font();
    larger.setWeight(QFont::ExtraBold);
    larger.setPointSizeF(larger.pointSizeF() * 1.2);
    sum->setFont(larger);
    footer->addWidget(sum);
    list->addLayout(footer);
    layout->addWidget(card);
    layout->addStretch(1);
}

void PayrollTab::editBonus(const PayslipDraft& draft)
{
    const QPointer<PayrollTab> guard(this);
    BonusDialog dialog(draft, monthLabel(), currentCurrency(&m_context.requireSession()), this);
    if (dialog.exec() != QDialog::Accepted || !guard || !dialog.bonus())
        return;
    m_bonuses[{ draft.employee.id, draft.period }] = *dialog.bonus();
    reload();
}

void PayrollTab::pay(const PayslipDraft& draft)
{
    const QPointer<PayrollTab> guard(this);
    const AppSession& session = m_context.requireSession();
    const std::vector<PaymentMethod> methods = m_context.service<SalesService>().paymentMethods(session.establishment.id);
    PayDialog dialog(draft, monthLabel(), methods, currentCurrency(&session), this);
    if (dialog.exec() != QDialog::Accepted || !guard || !dialog.paymentMethodId())
        return;
    const QString methodId = *dialog.paymentMethodId();
    if (runGuarded(this, [&] { m_context.service<StaffService>().pay(m_context.requireSession(), draft, methodId); },
                   ::tr(QStringLiteral("Salaire payé."))))
        reload();
}

void PayrollTab::openPdf(const PayslipDraft& draft)
{
    runGuarded(this, [&] {
        const AppSession& session = m_context.requireSession();
        const PdfFonts assets = loadPdfAssets(m_context.database(), session.organization.name);
        openBytes(payslipPdf(draft, assets, currentCurrency(&session), session.establishment.name, session.organization.name),
                  payslipFileName(draft));
    });
}
