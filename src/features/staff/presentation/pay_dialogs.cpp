/*
 * Builds the forms that collect an advance, a month's bonus or a salary payment, on top of
 * StaffFormDialog. Each constructor fills the scrolled form, then gives setSubmit a callback whose
 * result says whether the dialog may close; the filled button leads to it through
 * StandardDialog::submit. The advance and payment dialogs hand their result to a recorder set by
 * the caller, run inside runGuarded so that a refusal keeps the form open. The bonus dialog has no
 * recorder and leaves its value to be read after acceptance.
 */
#include "features/staff/presentation/pay_dialogs.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/scaled_font.h"

#include "shared/widgets/run_guarded.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// U+2212, the typographic minus, and a space. Deductions are listed from positive amounts, so the
// sign is put in front of the formatted text by hand.
const QString minusSign = QString(QChar(0x2212)) + QLatin1Char(' ');

QLabel* errorLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fieldError"));
    label->setProperty("role", "error");
    label->hide();
    return label;
}

// An empty message hides the line as well as clearing it, so the same call raises and withdraws an
// error; the checks rely on this once a field is right again.
void showError(QLabel* line, const QString& message)
{
    line->setText(message);
    line->setVisible(!message.isEmpty());
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setProperty("role", "caption");
    return label;
}

// Cancelling goes straight to reject, so neither the submit callback nor the recorder runs.
QPushButton* cancelButton(StandardDialog* dialog)
{
    QPushButton* cancel = dialog->addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return cancel;
}

QString money(const Currency& currency, qint64 amount)
{
    return currency.format(amount, QStringLiteral("fr_FR"));
}

// The bonus in major units, rounded toward zero, as Currency::parse reads it back.
QString majorUnits(qint64 amount, const Currency& currency)
{
    // The power of ten comes from the currency: with 3 decimals the loop gives 1000 and 5000
    // becomes "5"; with 0 decimals it stays 1 and the amount is shown unchanged.
    qint64 scale = 1;
    for (int i = 0; i < currency.decimals; ++i)
        scale *= 10;
    return QString::number(amount / scale);
}

} // namespace

QComboBox* methodField(const std::vector<PaymentMethod>& methods, QWidget* parent)
{
    auto* field = new QComboBox(parent);
    field->setObjectName(QStringLiteral("methodField"));
    field->setAccessibleName(::tr(QStringLiteral("Payé par")));
    // The id travels as item data, read back with currentData. Filling an empty box selects its
    // first entry; with no methods the index stays at -1, which both dialogs test for.
    for (const PaymentMethod& method : methods)
        field->addItem(appIcon(AppIconKind::wallet, AppTheme::light().primary()), method.name, method.id);
    return field;
}

Recap::Recap(const std::vector<std::pair<QString, QString>>& lines, const QString& totalLabel, const QString& totalValue,
             QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("recap"));
    setProperty("role", "card");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 10, 14, 10);
    // The counter moves on after the value, so a label and its value share a row. With two lines
    // they take rows 0 and 1, the rule spans both columns of row 2 and the total lands on row 3.
    int row = 0;
    for (const auto& [label, value] : lines) {
        grid->addWidget(new QLabel(label, this), row, 0);
        auto* shown = new QLabel(value, this);
        QFont semi = shown->font();
        semi.setWeight(QFont::DemiBold);
        shown->setFont(semi);
        grid->addWidget(shown, row++, 1, Qt::AlignRight);
    }
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("role", "divider");
    grid->addWidget(rule, row++, 0, 1, 2);
    auto* total = new QLabel(totalLabel, this);
    QFont bold = total->font();
    bold.setBold(true);
    total->setFont(bold);
    grid->addWidget(total, row, 0);
    auto* value = new QLabel(totalValue, this);
    value->setObjectName(QStringLiteral("recapTotal"));
    bold = scaledFont(bold, 1.25);
    value->setFont(bold);
    value->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::light().primary().name()));
    grid->addWidget(value, row, 1, Qt::AlignRight);
}

AdvanceDialog::AdvanceDialog(const std::vector<Employee>& employees, const std::vector<PaymentMethod>& methods,
                             const Currency& currency, QWidget* parent)
    : StaffFormDialog(AppIconKind::payments, ::tr(QStringLiteral("Avance sur salaire")),
                      ::tr(QStringLiteral("Elle sera retenue sur le prochain salaire.")), 480, parent)
    , m_employees(employees)
    , m_currency(currency)
{
    setObjectName(QStringLiteral("advanceDialog"));
    QWidget* content = form()->parentWidget();
    // The title goes in untranslated because FormSection translates it itself, unlike the plain
    // labels.
    form()->addWidget(new FormSection(AppIconKind::person, QStringLiteral("Bénéficiaire"), content));
    form()->addWidget(new QLabel(::tr(QStringLiteral("Employé *")), content));
    m_employee = new QComboBox(content);
    m_employee->setObjectName(QStringLiteral("employeeField"));
    // Same order as m_employees: the box's index is used directly to look the employee up, so
    // sorting or filtering one side alone would pick the wrong person.
    for (const Employee& employee : employees)
        m_employee->addItem(employee.fullName, employee.id);
    form()->addWidget(m_employee);
    m_salaryHelp = caption({}, content);
    form()->addWidget(m_salaryHelp);
    m_employeeError = errorLine(content);
    form()->addWidget(m_employeeError);
    connect(m_employee, &QComboBox::currentIndexChanged, this, &AdvanceDialog::showSalaryHelp);
    // The box was filled before the signal was connected, so the help for the first employee has
    // to be asked for here.
    showSalaryHelp();

    form()->addWidget(new FormSection(AppIconKind::wallet, QStringLiteral("Paiement"), content));
    form()->addWidget(new QLabel(::tr(QStringLiteral("Montant *")), content));
    m_amount = new QLineEdit(content);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(currency.symbol);
    form()->addWidget(m_amount);
    m_amountError = errorLine(content);
    form()->addWidget(m_amountError);
    form()->addWidget(new QLabel(::tr(QStringLiteral("Payé par")), content));
    m_method = methodField(methods, content);
    form()->addWidget(m_method);
    form()->addWidget(new QLabel(::tr(QStringLiteral("Motif (facultatif)")), content));
    m_notes = new QLineEdit(content);
    m_notes->setObjectName(QStringLiteral("notesField"));
    form()->addWidget(m_notes);
    form()->addStretch(1);

    cancelButton(this);
    QPushButton* save = addButton(::tr(QStringLiteral("Enregistrer l'avance")), "filled", QStringLiteral("saveButton"));
    // The check runs again at submission, so notes or a method changed since the amount was last
    // left are in the request. A valid form without a request or a recorder is accepted as it is;
    // otherwise the result of runGuarded decides.
    setSubmit([this] {
        if (!check())
            return false;
        return !m_request || !m_record || runGuarded(this, [this] { m_record(*m_request); });
    });
    connect(save, &QPushButton::clicked, this, &StandardDialog::submit);
    // Leaving the amount field validates the whole form and may already fill m_request, so a
    // caller must look at the result of exec before reading request().
    connect(m_amount, &QLineEdit::editingFinished, this, [this] { check(); });
    m_amount->setFocus();
}

void AdvanceDialog::showSalaryHelp()
{
    const int index = m_employee->currentIndex();
    // An empty box gives index -1, taken as salary 0, and a zero salary hides the line instead of
    // showing it as an amount.
    const qint64 salary = index >= 0 ? m_employees[std::size_t(index)].baseSalary : 0;
    m_salaryHelp->setText(salary != 0 ? ::tr(QStringLiteral("Salaire de base : {a}"),
                                             { { QStringLiteral("a"), money(m_currency, salary) } })
                                      : QString());
    m_salaryHelp->setVisible(salary != 0);
}

bool AdvanceDialog::check()
{
    const int index = m_employee->currentIndex();
    // Both messages are refreshed before returning, so someone with no employee chosen and a bad
    // amount sees the two errors at once.
    showError(m_employeeError, index < 0 ? ::tr(QStringLiteral("Choisissez un employé.")) : QString());
    const std::optional<qint64> amount = m_currency.parse(m_amount->text().trimmed());
    // Unreadable text gives no value and 0 fails the lower bound; the smallest advance is one unit
    // as Currency::parse counts it.
    const bool amountValid = amount && *amount >= 1;
    showError(m_amountError, amountValid ? QString() : ::tr(QStringLiteral("Montant invalide.")));
    if (index < 0 || !amountValid)
        return false;
    // Without a payment method nothing is returned.
    if (m_method->currentIndex() < 0) {
        m_request.reset();
        return true;
    }
    const QString notes = m_notes->text().trimmed();
    m_request = AdvanceRequest { .amount = *amount,
                                 .employee = m_employees[std::size_t(index)],
                                 .paymentMethodId = m_method->currentData().toString(),
                                 .notes = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes) };
    return true;
}

BonusDialog::BonusDialog(const PayslipDraft& draft, const QString& monthLabel, const Currency& currency, QWidget* parent)
    : StaffFormDialog(AppIconKind::priceTag, ::tr(QStringLiteral("Prime")),
                      draft.employee.fullName + QStringLiteral(" · ") + monthLabel, 420, parent)
    , m_currency(currency)
{
    setObjectName(QStringLiteral("bonusDialog"));
    QWidget* content = form()->parentWidget();
    form()->addWidget(new QLabel(::tr(QStringLiteral("Montant de la prime")), content));
    m_amount = new QLineEdit(content);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(currency.symbol);
    // No bonus leaves the field empty, which check() reads back as 0.
    if (draft.bonus != 0)
        m_amount->setText(majorUnits(draft.bonus, currency));
    form()->addWidget(m_amount);
    form()->addWidget(caption(::tr(QStringLiteral("Ajoutée au salaire brut du mois. Laissez vide pour retirer la prime.")),
                              content));
    m_error = errorLine(content);
    form()->addWidget(m_error);
    form()->addStretch(1);
    cancelButton(this);
    QPushButton* save = addButton(::tr(QStringLiteral("Valider")), "filled", QStringLiteral("saveButton"));
    setSubmit([this] { return check(); });
    connect(save, &QPushButton::clicked, this, &StandardDialog::submit);
    connect(m_amount, &QLineEdit::editingFinished, this, [this] { check(); });
    m_amount->setFocus();
}

bool BonusDialog::check()
{
    const QString text = m_amount->text().trimmed();
    // Empty text is settled before parsing because it means removing the bonus, while unreadable
    // text is an error. A parsed 0 gives the same result as an empty field; a negative amount is
    // refused.
    if (text.isEmpty()) {
        showError(m_error, {});
        m_bonus = 0;
        return true;
    }
    const std::optional<qint64> amount = m_currency.parse(text);
    if (!amount || *amount < 0) {
        showError(m_error, ::tr(QStringLiteral("Montant invalide.")));
        return false;
    }
    showError(m_error, {});
    m_bonus = *amount;
    return true;
}

PayDialog::PayDialog(const PayslipDraft& draft, const QString& monthLabel, const std::vector<PaymentMethod>& methods,
                     const Currency& currency, QWidget* parent)
    : StaffFormDialog(AppIconKind::receipt, ::tr(QStringLiteral("Payer le salaire")),
                      draft.employee.fullName + QStringLiteral(" · ") + monthLabel, 480, parent)
{
    setObjectName(QStringLiteral("payDialog"));
    QWidget* content = form()->parentWidget();
    form()->addWidget(new FormSection(AppIconKind::barChart, QStringLiteral("Détail"), content));
    // The base is listed even when it is zero, the other parts just when they are above zero.
    // Their signs are for reading; the total comes from netPay(), not from adding up these lines.
    std::vector<std::pair<QString, QString>> lines { { ::tr(QStringLiteral("Salaire de base")), money(currency, draft.baseSalary) } };
    if (draft.absenceDeduction > 0)
        lines.emplace_back(::tr(QStringLiteral("Absences")), minusSign + money(currency, draft.absenceDeduction));
    if (draft.commissions > 0)
        lines.emplace_back(::tr(QStringLiteral("Commissions")), QStringLiteral("+ ") + money(currency, draft.commissions));
    if (draft.bonus > 0)
        lines.emplace_back(::tr(QStringLiteral("Prime")), QStringLiteral("+ ") + money(currency, draft.bonus));
    if (draft.advances > 0)
        lines.emplace_back(::tr(QStringLiteral("Avances retenues")), minusSign + money(currency, draft.advances));
    form()->addWidget(new Recap(lines, ::tr(QStringLiteral("Net à payer")), money(currency, draft.netPay()), content));
    form()->addWidget(new FormSection(AppIconKind::wallet, QStringLiteral("Paiement"), content));
    form()->addWidget(new QLabel(::tr(QStringLiteral("Payé par")), content));
    m_method = methodField(methods, content);
    form()->addWidget(m_method);
    form()->addStretch(1);

    cancelButton(this);
    m_pay = addButton(::tr(QStringLiteral("Payer {a}"), { { QStringLiteral("a"), money(currency, draft.netPay()) } }), "filled",
                      QStringLiteral("payButton"));
    // The first method was selected while the box was being filled, before the connection below
    // exists, so the starting state is set by hand. With no methods the button stays disabled.
    m_pay->setEnabled(m_method->currentIndex() >= 0);
    connect(m_method, &QComboBox::currentIndexChanged, this, [this](int index) { m_pay->setEnabled(index >= 0); });
    setSubmit([this] {
        // Set before the recorder runs, since the recorder receives this very value.
        m_methodId = m_method->currentData().toString();
        return !m_record || runGuarded(this, [this] { m_record(*m_methodId); });
    });
    connect(m_pay, &QPushButton::clicked, this, &StandardDialog::submit);
}
