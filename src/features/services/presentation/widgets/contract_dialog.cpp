/*
 * Collects a new contract in a dialog and reports the outcome of an invoicing run in another. In
 * the first, each change of customer or lines goes through refresh(), which updates the amount and
 * the create button. save() works in two guarded steps: it turns the fields into a ContractDraft,
 * then has the service create the contract. Only a successful creation closes the dialog, and a
 * refusal at either step leaves the typed values in place. showBillingResult() stands apart and
 * only displays the outcomes it is given.
 */
#include "features/services/presentation/widgets/contract_dialog.h"

#include "features/customers/presentation/widgets/customer_picker.h"
#include "features/services/data/services_service.h"
#include "features/services/presentation/widgets/lines_editor.h"

#include "core/database/watched_query.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/theme/app_theme.h"
#include "shared/inputs/typed_days.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ContractDialog::ContractDialog(AppContext& context, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Nouveau contrat")), parent)
    , m_context(context)
    , m_picker(new CustomerPicker(context, this))
    , m_title(new QLineEdit(this))
    , m_period(new QComboBox(this))
    , m_start(new DayField({ .label = ::tr(QStringLiteral("Première échéance *")) }, this))
    , m_end(new DayField({ .label = ::tr(QStringLiteral("Fin (facultatif)")) }, this))
    , m_lines(new LinesEditor(context, false, this))
    , m_notes(new QLineEdit(this))
    , m_amount(new QLabel(this))
{
    setObjectName(QStringLiteral("contractDialog"));
    setMinimumWidth(860);
    m_title->setObjectName(QStringLiteral("contractTitle"));
    m_title->setPlaceholderText(::tr(QStringLiteral("Entretien mensuel, gardiennage, abonnement…")));
    // The period labels are shown as they stand, untranslated.
    for (ContractPeriod period : { ContractPeriod::monthly, ContractPeriod::quarterly, ContractPeriod::yearly })
        m_period->addItem(ContractPeriods::label(period), static_cast<int>(period));
    // The first due day starts as today, in the display form that save() later reads back as typed
    // text. The end day starts empty, which means no end.
    m_start->setText(CalendarDay::display(CalendarDay::of(SystemClock().now())));
    QFont large = m_amount->font();
    large.setBold(true);
    large.setPointSize(16);
    m_amount->setFont(large);

    auto* content = new QWidget;
    content->setFixedWidth(820);
    auto* form = new QVBoxLayout(content);
    form->addWidget(m_picker);
    form->addWidget(new QLabel(::tr(QStringLiteral("Objet *")), content));
    form->addWidget(m_title);
    auto* dates = new QHBoxLayout;
    auto* periodBox = new QVBoxLayout;
    periodBox->addWidget(new QLabel(::tr(QStringLiteral("Facturation")), content));
    periodBox->addWidget(m_period);
    dates->addLayout(periodBox);
    dates->addWidget(m_start, 1);
    dates->addWidget(m_end, 1);
    form->addLayout(dates);
    form->addWidget(m_lines);
    form->addWidget(new QLabel(::tr(QStringLiteral("Notes")), content));
    form->addWidget(m_notes);
    form->addWidget(m_amount);
    form->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    scroll->setMinimumSize(840, 420);
    body()->addWidget(scroll);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_create = addButton(::tr(QStringLiteral("Créer le contrat")), "filled", QStringLiteral("createContractButton"));
    // In a QDialog, Enter pressed in a field clicks an auto-default button. Turning this off keeps
    // Enter in the title or the notes from creating or cancelling the contract.
    for (QPushButton* button : { cancel, m_create })
        button->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &ContractDialog::save);
    connect(m_lines, &LinesEditor::changed, this, &ContractDialog::refresh);
    connect(m_picker, &CustomerPicker::customerChosen, this, [this](const Customer& customer) { chooseCustomer(customer); });
    offerActiveCustomers(m_picker);
    // The form opens with one line ready to fill. The signals are already connected, and the
    // refresh below sets the amount text and disables the create button, as no customer is chosen
    // yet.
    m_lines->addLine();
    refresh();
}

// Used for a choice made in the picker and for one made from code, which is why it also sets the
// picker's selection. nullopt removes the customer and disables the create button.
void ContractDialog::chooseCustomer(const std::optional<Customer>& customer)
{
    m_customer = customer;
    m_picker->setSelected(customer);
    refresh();
}

// Brings the amount and the button in line with the current state; it can be called at any time.
// The estimate is asked for only when the lines give no refusal. A refusal changes the text and
// its colour but not the button, which depends on the customer and on m_saving alone.
void ContractDialog::refresh()
{
    // A line that cannot be priced says why in place of the amount, as it is typed.
    const QString refusal = m_lines->refusal();
    m_amount->setStyleSheet(refusal.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    m_amount->setText(refusal.isEmpty() ? ::tr(QStringLiteral("Montant par échéance : {a}"),
                                               { { QStringLiteral("a"), formatMoney(m_context.currentSession(), m_lines->estimate()) } })
                                        : refusal);
    // The button is the last of these members to be created, so a refresh that comes before it
    // skips this step.
    if (m_create)
        m_create->setEnabled(m_customer.has_value() && !m_saving);
}

// Nothing is sent to the service until the whole draft has been read. The steps run in order, so a
// bad first day is reported before a bad end day, and the order of the two is checked only once
// both can be read.
void ContractDialog::save()
{
    // What the typing cannot give is refused over the dialog, which keeps it.
    const std::optional<ContractDraft> draft = runGuarded(this, [&] {
        // The names used in messages, without the "*" and "(facultatif)" of the field labels.
        const QString startLabel = ::tr(QStringLiteral("Première échéance"));
        const QString endLabel = ::tr(QStringLiteral("Fin"));
        const QString start = requireTypedDay(m_start->text(), startLabel);
        const std::optional<QString> end = optionalTypedDay(m_end->text(), endLabel);
        requireDaysInOrder(start, end, startLabel, endLabel);
        return ContractDraft { .customerId = m_customer ? m_customer->id : QString(), .title = m_title->text(),
                               .period = static_cast<ContractPeriod>(m_period->currentData().toInt()), .startDay = start,
                               .endDay = end, .lines = m_lines->inputs(), .notes = m_notes->text() };
    });
    // No draft means a field was refused: the dialog stays open, and m_saving has not been
    // touched.
    if (!draft)
        return;
    // Disables the create button for the length of the call, so a second click cannot create the
    // contract twice.
    m_saving = true;
    refresh();
    // The dialog can be destroyed while the guarded call runs, for instance if its parent goes
    // away. self is then null, and no member may be used after that.
    QPointer<ContractDialog> self(this);
    const std::optional<ServiceContract> created = runGuarded(
        this, [&] { return m_context.service<ServicesService>().createContract(m_context.requireSession(), *draft); },
        ::tr(QStringLiteral("Contrat créé.")));
    if (!self)
        return;
    // Reset after success and failure alike; otherwise a refused creation would leave the button
    // disabled for good.
    m_saving = false;
    refresh();
    if (created) {
        // Stored before accept(), so that the result is in place when the caller gets control
        // back.
        m_created = created;
        accept();
    }
}

// Lists one row for each outcome, in the order given, and returns when the dialog is closed. The
// title counts only the outcomes that have a sale: three outcomes with one refused give "2
// facture(s) émise(s)" over three rows, and a run where all were refused gives 0. An empty list
// gets its own title and sentence. A null place gives a dialog without a parent.
void showBillingResult(AppContext& context, QWidget* place, const std::vector<ContractBilling>& outcomes)
{
    const auto issued = std::count_if(outcomes.begin(), outcomes.end(), [](const ContractBilling& b) { return b.sale.has_value(); });
    StandardDialog dialog(outcomes.empty() ? ::tr(QStringLiteral("Aucune échéance due"))
                                           : ::tr(QStringLiteral("{a} facture(s) émise(s)"), { { QStringLiteral("a"), QString::number(issued) } }),
                          place ? place->window() : nullptr);
    dialog.setObjectName(QStringLiteral("billingResultDialog"));
    dialog.setFixedWidth(560);
    const AppSession* session = context.currentSession();
    if (outcomes.empty())
        dialog.body()->addWidget(new QLabel(::tr(QStringLiteral("Tous les contrats actifs sont à jour.")), &dialog));
    for (const ContractBilling& outcome : outcomes) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel(&dialog);
        // Having a sale is what makes an outcome a success. It picks the icon and the detail text,
        // and it guards each use of outcome.sale, which is empty for a refused period.
        const bool ok = outcome.sale.has_value();
        icon->setPixmap(appIcon(ok ? AppIconKind::checkCircle : AppIconKind::errorCircle, ok ? QColor(0xFF3CB80F) : QColor(0xFFF2231F))
                            .pixmap(22, 22));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(outcome.contract.reference + QStringLiteral(" — ") + outcome.contract.title, &dialog));
        // A success shows the start of its period and the invoice number, a refusal its error
        // text, or an empty label if it has none. Error texts can be long, hence the word wrap.
        auto* detail = new QLabel(ok ? ::tr(QStringLiteral("Période du {a} · {b}"), { { QStringLiteral("a"), CalendarDay::display(outcome.periodStart) },
                                                                                     { QStringLiteral("b"), outcome.sale->invoiceNumber } })
                                     : outcome.error.value_or(QString()),
                                  &dialog);
        detail->setObjectName(QStringLiteral("billingDetail"));
        detail->setWordWrap(true);
        texts->addWidget(detail);
        row->addLayout(texts, 1);
        // Only an issued invoice has a total, so a refused row ends after its text.
        if (ok)
            row->addWidget(new QLabel(formatMoney(session, outcome.sale->totalAmount), &dialog));
        dialog.body()->addLayout(row);
    }
    QPushButton* okButton = dialog.addButton(::tr(QStringLiteral("OK")), "filled", QStringLiteral("okButton"));
    QObject::connect(okButton, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.exec();
}
