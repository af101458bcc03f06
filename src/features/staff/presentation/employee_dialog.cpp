/*
 * Lets the user add or edit an employee and hands the result to StaffService. The constructor
 * builds the fields and fills them from an existing employee; check() reads them back, shows the
 * messages and, when everything passes, writes m_draft. The save button goes through submit(), for
 * which check() is the registered test. showEmployeeDialog() runs the form modally, takes the
 * draft after acceptance and saves it. Amounts are held in minor units and rates in basis points,
 * and the two text helpers turn them into what the fields display.
 */
#include "features/staff/presentation/employee_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/column_limits.h"
#include "shared/widgets/confirm.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A hidden message keeps its space in the layout, so the fields below do not jump when an error
// appears or goes away.
QLabel* errorLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setProperty("role", "error");
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    label->hide();
    return label;
}

// An empty message hides the line, so callers use the same call to report an error and to clear
// it.
void showError(QLabel* line, const QString& message)
{
    line->setText(message);
    line->setVisible(!message.isEmpty());
}

// A labelled field with its message line under it.
QWidget* fieldBlock(const QString& label, QWidget* field, QLabel* error, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The hire date passes an empty label, because DayField is given its own.
    if (!label.isEmpty())
        layout->addWidget(new QLabel(label, block));
    layout->addWidget(field);
    if (error)
        layout->addWidget(error);
    return block;
}

// Turns an empty text into no value, so a phone or position left blank is absent from the draft
// rather than an empty string.
std::optional<QString> present(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

} // namespace

QString salaryFieldText(qint64 salary, const Currency& currency)
{
    if (salary == 0)
        return {};
    // Ten to the power of the currency's decimals: 100 for two decimals, 1 for none. Integer
    // arithmetic keeps large amounts exact, which a double would not guarantee.
    qint64 scale = 1;
    for (int i = 0; i < currency.decimals; ++i)
        scale *= 10;
    const qint64 whole = salary / scale;
    const qint64 fraction = qAbs(salary % scale);
    QString text = QString::number(whole);
    // Division drops the sign when the whole part is 0: with two decimals, -50 gives whole 0 and
    // fraction 50, and the minus is put back for "-0.50". For -250 the whole part is already -2,
    // giving "-2.50".
    if (salary < 0 && whole == 0)
        text.prepend(QLatin1Char('-'));
    // The fraction is padded with zeros to the full number of decimals: 150005 with two decimals
    // reads "1500.05", not "1500.5". A currency without decimals gets no point either.
    if (currency.decimals > 0)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, currency.decimals, 10, QLatin1Char('0'));
    return text;
}

QString rateFieldText(qint64 rateBp)
{
    if (rateBp == 0)
        return {};
    QString text = QString::number(rateBp / 100) + QLatin1Char('.')
        + QStringLiteral("%1").arg(qAbs(rateBp % 100), 2, 10, QLatin1Char('0'));
    // Two decimals are written first and at most one zero is removed, so one decimal remains: 500
    // goes from "5.00" to "5.0", and 1250 from "12.50" to "12.5".
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    return text;
}

// An absent `employee` means a new one; it changes the icon, the title, the save button's text and
// whether the fields are filled. `users` supplies the accounts offered, in the order given.
EmployeeDialog::EmployeeDialog(const std::optional<Employee>& employee, const std::vector<User>& users,
                               const Currency& currency, QWidget* parent)
    : StaffFormDialog(employee ? AppIconKind::badge : AppIconKind::personAdd,
                      employee ? employee->fullName : ::tr(QStringLiteral("Nouvel employé")),
                      ::tr(QStringLiteral("Les champs marqués * sont obligatoires.")), 560, parent)
    , m_currency(currency)
{
    setObjectName(QStringLiteral("employeeDialog"));
    // The widget that carries the form's layout; the fields are created as its children so that
    // they live and scroll with it.
    QWidget* content = form()->parentWidget();

    form()->addWidget(new FormSection(AppIconKind::person, QStringLiteral("Identité"), content));
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("employeeName"));
    m_nameError = errorLine(content);
    form()->addWidget(fieldBlock(::tr(QStringLiteral("Nom complet *")), m_name, m_nameError, content));

    auto* line = new QHBoxLayout;
    m_position = new QLineEdit(content);
    m_position->setObjectName(QStringLiteral("employeePosition"));
    m_position->setPlaceholderText(::tr(QStringLiteral("Caissier, serveur, coiffeuse…")));
    line->addWidget(fieldBlock(::tr(QStringLiteral("Poste")), m_position, nullptr, content), 1);
    m_phone = new QLineEdit(content);
    m_phone->setObjectName(QStringLiteral("employeePhone"));
    m_phone->setPlaceholderText(QStringLiteral("6 99 00 00 00"));
    line->addWidget(fieldBlock(::tr(QStringLiteral("Téléphone")), m_phone, nullptr, content), 1);
    form()->addLayout(line);

    const QDate today = SystemClock().today();
    // Accepts days up to 365 after today, so a hire agreed in advance can be entered; check() then
    // asks for confirmation.
    m_hire = new DayField({ .label = ::tr(QStringLiteral("Date d'embauche")), .helper = std::nullopt,
                            .firstDay = QDate(1970, 1, 1), .lastDay = today.addDays(365) },
                          content);
    m_hire->setObjectName(QStringLiteral("employeeHire"));
    m_hireError = errorLine(content);
    form()->addWidget(fieldBlock({}, m_hire, m_hireError, content));

    form()->addWidget(new FormSection(AppIconKind::payments, QStringLiteral("Rémunération"), content));
    auto* pay = new QHBoxLayout;
    m_salary = new QLineEdit(content);
    m_salary->setObjectName(QStringLiteral("employeeSalary"));
    m_salary->setAlignment(Qt::AlignRight);
    m_salary->setPlaceholderText(currency.symbol);
    m_salaryError = errorLine(content);
    pay->addWidget(fieldBlock(::tr(QStringLiteral("Salaire de base mensuel")), m_salary, m_salaryError, content), 3);
    m_rate = new QLineEdit(content);
    m_rate->setObjectName(QStringLiteral("employeeRate"));
    m_rate->setAlignment(Qt::AlignRight);
    m_rate->setPlaceholderText(QStringLiteral("%"));
    m_rateError = errorLine(content);
    pay->addWidget(fieldBlock(::tr(QStringLiteral("Commission")), m_rate, m_rateError, content), 2);
    form()->addLayout(pay);

    m_user = new QComboBox(content);
    m_user->setObjectName(QStringLiteral("employeeUser"));
    // The null data marks "no account". check() recognises the choice by it, not by its position
    // or its text.
    m_user->addItem(::tr(QStringLiteral("Aucun compte")), QVariant());
    for (const User& user : users)
        m_user->addItem(user.fullName + QStringLiteral(" (") + user.username + QLatin1Char(')'), user.id);
    form()->addWidget(fieldBlock(::tr(QStringLiteral("Compte OStrel de l'employé")), m_user, nullptr, content));
    auto* explanation = new QLabel(::tr(QStringLiteral("Ses ventes encaissées avec ce compte servent au calcul de sa commission.")),
                                   content);
    explanation->setWordWrap(true);
    explanation->setProperty("role", "caption");
    form()->addWidget(explanation);
    form()->addStretch(1);

    // Filled before the signals are connected further down, so loading an employee runs no checks.
    if (employee) {
        m_name->setText(employee->fullName);
        m_position->setText(employee->position.value_or(QString()));
        m_phone->setText(employee->phone.value_or(QString()));
        m_salary->setText(salaryFieldText(employee->baseSalary, currency));
        m_rate->setText(rateFieldText(employee->commissionRateBp));
        // A stored day that is not valid leaves the field blank instead of showing an unusable
        // text.
        if (employee->hireDate && CalendarDay::isValid(*employee->hireDate))
            m_hire->setText(CalendarDay::display(*employee->hireDate));
        if (employee->userId) {
            const int index = m_user->findData(*employee->userId);
            // findData() gives -1 when the linked account is not among `users`; selecting -1 would
            // leave the box blank, so it stays on its first entry.
            if (index >= 0)
                m_user->setCurrentIndex(index);
        }
    }

    addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    // The button is looked up by the object name passed to addButton() just above; the two names
    // must match.
    connect(findChild<QPushButton*>(QStringLiteral("cancelButton")), &QPushButton::clicked, this, &QDialog::reject);
    m_save = addButton(employee ? ::tr(QStringLiteral("Enregistrer")) : ::tr(QStringLiteral("Ajouter l'employé")), "filled",
                       QStringLiteral("saveButton"));
    // Registered as the condition for submitting: check() returning false keeps the form open with
    // its messages showing.
    setSubmit([this] { return check(); });
    connect(m_save, &QPushButton::clicked, this, &StandardDialog::submit);
    // Each field is checked as soon as it has been left.
    for (QLineEdit* field : { m_name, m_salary, m_rate })
        connect(field, &QLineEdit::editingFinished, this, [this] { check(); });
    m_name->setFocus();
}

// Goes through all the fields before returning, so that several mistakes are shown together.
// `valid` only ever goes from true to false, and messages of fields that are now right are cleared
// on the way.
bool EmployeeDialog::check()
{
    bool valid = true;
    const QString name = m_name->text().trimmed();
    showError(m_nameError, name.isEmpty() ? ::tr(QStringLiteral("Le nom est obligatoire.")) : QString());
    valid = valid && !name.isEmpty();

    qint64 salary = 0;
    const QString salaryText = m_salary->text().trimmed();
    // A blank salary is accepted and stands for 0, which matches salaryFieldText() showing 0 as
    // blank. Text that does not parse and negative amounts share one message.
    if (!salaryText.isEmpty()) {
        const std::optional<qint64> parsed = m_currency.parse(salaryText);
        if (!parsed || *parsed < 0) {
            showError(m_salaryError, ::tr(QStringLiteral("Montant invalide.")));
            valid = false;
        } else {
            showError(m_salaryError, {});
            salary = *parsed;
        }
    } else {
        showError(m_salaryError, {});
    }

    const std::optional<qint64> rate = parsePercentBp(m_rate->text());
    showError(m_rateError, rate ? QString() : ::tr(QStringLiteral("Entre 0 et 100 %.")));
    valid = valid && rate;

    // The hire date is optional: a blank field gives no value and no error, while a text that
    // cannot be read as a day is refused.
    std::optional<QString> hire;
    if (!m_hire->text().trimmed().isEmpty()) {
        hire = CalendarDay::fromInput(m_hire->text());
        showError(m_hireError, hire ? QString() : ::tr(QStringLiteral("Date invalide.")));
        valid = valid && hire;
    } else {
        showError(m_hireError, {});
    }
    if (!valid)
        return false;
    // A day to come is asked about rather than taken without a word: typed for this year's
    // start, it would keep her off every payroll until then.
    if (hire && *hire > CalendarDay::of(SystemClock().now())) {
        // The question is asked only once every field has passed. The test above compares day
        // texts, so it relies on CalendarDay writing days in a form that sorts by date. `self` is
        // looked at before going on because the dialog could be destroyed while the question is
        // open.
        QPointer<EmployeeDialog> self(this);
        const bool kept = confirm(this, QStringLiteral("Date d'embauche à venir"),
                                  ::tr(QStringLiteral("L'embauche le {a} est à venir : aucun salaire n'est dû avant ce mois. "
                                                      "Enregistrer quand même ?"),
                                       { { QStringLiteral("a"), CalendarDay::display(*hire) } }),
                                  QStringLiteral("Enregistrer"), ConfirmDefault::ok);
        if (!self || !kept)
            return false;
    }

    const QVariant user = m_user->currentData();
    // The draft is replaced as a whole and only here, so a failed check or a refused confirmation
    // leaves the earlier draft untouched. The rate has a value at this point, since a missing one
    // already made the form invalid.
    m_draft = EmployeeDraft { .fullName = name,
                              .phone = present(m_phone->text().trimmed()),
                              .position = present(m_position->text().trimmed()),
                              .hireDate = hire,
                              .baseSalary = salary,
                              .commissionRateBp = rate.value_or(0),
                              .userId = user.isNull() ? std::nullopt : std::optional<QString>(user.toString()) };
    return true;
}

void showEmployeeDialog(AppContext& context, QWidget* place, const std::optional<Employee>& employee)
{
    const QPointer<QWidget> guard(place);
    // Sorted by full name, which is the order the account box shows.
    const std::vector<User> users = context.database().users().select({}, {}, QStringLiteral("full_name"));
    const AppSession& session = context.requireSession();
    EmployeeDialog dialog(employee, users, currentCurrency(&session), place);
    const Table& employees = context.database().employees();
    // Ties the free text fields to the columns they are saved in, so their limits follow the table
    // definition instead of being repeated here.
    limitToColumn(dialog.nameField(), employees, "full_name");
    limitToColumn(dialog.positionField(), employees, "position");
    limitToColumn(dialog.phoneField(), employees, "phone");
    if (dialog.exec() != QDialog::Accepted || !guard)
        return;
    const EmployeeDraft draft = dialog.draft();
    runGuarded(place, [&] {
        // An id makes this an update, no id a creation. The session is asked for again rather than
        // reusing `session`, which was taken before the form opened and may be out of date.
        context.service<StaffService>().saveEmployee(context.requireSession(), draft,
                                                     employee ? std::optional<QString>(employee->id) : std::nullopt);
    }, ::tr(QStringLiteral("Employé enregistré.")));
}
