/*
 * Builds the quote form, keeps its estimate in step with the typing and hands a draft to the
 * service. A change of customer, line or global discount leads to refresh(), which rewrites the
 * total and uses m_customer and m_saving to enable the save button. save() reads the widgets again
 * instead of reusing the estimate, because refresh() tolerates figures still half typed. A
 * successful save fills m_saved before accepting the dialog, and edit() returns that value once
 * the modal run ends. fitLines() works apart from this, on the height of the scrolled lines alone.
 */
#include "features/services/presentation/widgets/quote_editor_dialog.h"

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
#include "shared/inputs/business_inputs.h"
#include "shared/inputs/typed_days.h"
#include "shared/inputs/typed_figures.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/screen_room.h"
#include "shared/widgets/session_money.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

QuoteEditorDialog::QuoteEditorDialog(AppContext& context, const std::optional<QuoteView>& existing, QWidget* parent)
    : StandardDialog(existing ? ::tr(QStringLiteral("Devis {a}"), { { QStringLiteral("a"), existing->quote.quoteNumber } })
                              : ::tr(QStringLiteral("Nouveau devis")),
                     parent)
    , m_context(context)
    , m_picker(new CustomerPicker(context, this))
    , m_valid(new DayField({ .label = ::tr(QStringLiteral("Valable jusqu'au *")) }, this))
    , m_title(new QLineEdit(this))
    , m_lines(new LinesEditor(context, true, this))
    , m_notes(new QPlainTextEdit(this))
    , m_global(new QLineEdit(this))
    , m_estimate(new QLabel(this))
    , m_save(nullptr)
{
    setObjectName(QStringLiteral("quoteEditorDialog"));
    setMinimumWidth(900);
    const AppSession* session = m_context.currentSession();
    m_title->setObjectName(QStringLiteral("quoteTitle"));
    m_title->setPlaceholderText(::tr(QStringLiteral("Maintenance du parc informatique, nettoyage des bureaux…")));
    m_notes->setObjectName(QStringLiteral("quoteNotes"));
    m_notes->setFixedHeight(56);
    m_global->setObjectName(QStringLiteral("quoteGlobalDiscount"));
    m_global->setFixedWidth(160);
    QFont bold = m_estimate->font();
    bold.setBold(true);
    m_estimate->setFont(bold);

    // The customer and subject above, the conditions, the global discount and the total below,
    // always in view: only the lines scroll, as many as the screen holds being shown.
    auto* head = new QWidget(this);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    first->addWidget(m_picker, 3);
    first->addWidget(m_valid, 2);
    headLayout->addLayout(first);
    headLayout->addWidget(new QLabel(::tr(QStringLiteral("Objet *")), head));
    headLayout->addWidget(m_title);
    body()->addWidget(head);

    m_linesScroll = new QScrollArea(this);
    m_linesScroll->setObjectName(QStringLiteral("quoteLinesScroll"));
    m_linesScroll->setWidgetResizable(true);
    m_linesScroll->setFrameShape(QFrame::NoFrame);
    m_linesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_linesScroll->setWidget(m_lines);
    m_linesScroll->setMinimumWidth(880);
    body()->addWidget(m_linesScroll, 1);

    auto* foot = new QWidget(this);
    foot->setObjectName(QStringLiteral("quoteFoot"));
    auto* footLayout = new QVBoxLayout(foot);
    footLayout->setContentsMargins(0, 0, 0, 0);
    auto* bottom = new QHBoxLayout;
    auto* notesBox = new QVBoxLayout;
    notesBox->addWidget(new QLabel(::tr(QStringLiteral("Conditions, délais, notes")), foot));
    notesBox->addWidget(m_notes);
    bottom->addLayout(notesBox, 1);
    auto* globalBox = new QVBoxLayout;
    globalBox->addWidget(new QLabel(::tr(QStringLiteral("Remise globale")), foot));
    globalBox->addWidget(m_global);
    globalBox->addStretch(1);
    bottom->addLayout(globalBox);
    footLayout->addLayout(bottom);
    footLayout->addWidget(m_estimate);
    body()->addWidget(foot);

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    m_save = addButton(::tr(QStringLiteral("Enregistrer")), "filled", QStringLiteral("saveQuoteButton"));
    // QDialog lets Enter in a line edit press an auto-default button; turning that off keeps Enter
    // in the subject or discount field from cancelling or saving the form.
    for (QPushButton* button : { cancel, m_save })
        button->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &QuoteEditorDialog::save);
    connect(m_lines, &LinesEditor::changed, this, &QuoteEditorDialog::refresh);
    // Once a new line is shown (a row added to a shown form shows after this event).
    connect(m_lines, &LinesEditor::changed, this, &QuoteEditorDialog::fitLines, Qt::QueuedConnection);
    connect(m_global, &QLineEdit::textChanged, this, &QuoteEditorDialog::refresh);
    connect(m_picker, &CustomerPicker::customerChosen, this, [this](const Customer& customer) { chooseCustomer(customer); });

    // The lambda reads m_customer when it is called, not now, so it gives the customer chosen at
    // that moment, including the one set below for an existing quote.
    offerActiveCustomers(m_picker, [this] { return m_customer ? std::optional<QString>(m_customer->id) : std::nullopt; });

    // m_quoteId is what makes save() pass an existing quote's id; it stays empty for a new quote.
    // The fields are filled after the connections and after m_save is set, since chooseCustomer()
    // already runs refresh().
    if (existing) {
        m_quoteId = existing->quote.id;
        chooseCustomer(existing->customer);
        m_title->setText(existing->quote.title);
        m_notes->setPlainText(existing->quote.notes.value_or(QString()));
        m_valid->setText(CalendarDay::display(existing->quote.validUntil));
        // A discount of 0 is shown as an empty field; refresh() and save() both read an empty
        // field back as 0, so the value survives the round trip.
        m_global->setText(existing->quote.globalDiscount == 0 ? QString() : moneyInput(session, existing->quote.globalDiscount));
        // Each line is saved again at its product's rate of the day.
        for (const ServiceQuoteItem& item : existing->items)
            m_lines->addLine(item.productId, item.description, item.quantity, item.unitPrice, item.discount);
    } else {
        // Thirty days are added, not a calendar month: a quote begun on 10 March is proposed as
        // valid until 9 April.
        m_valid->setText(CalendarDay::display(CalendarDay::add(CalendarDay::of(SystemClock().now()), 30)));
        m_lines->addLine();
    }
    // Both run once directly, so the total and the height are right before the dialog is shown. A
    // queued fitLines() arriving later with the same number of lines returns at once.
    refresh();
    fitLines();
}

void QuoteEditorDialog::fitLines()
{
    // As tall as the lines, up to what the screen holds around the rest of the form: fitted again
    // when a line comes or goes, not at each figure typed in one.
    if (m_lines->lines().size() == m_fittedLines)
        return;
    // The count starts at -1, so the first call goes through even with no line at all.
    m_fittedLines = m_lines->lines().size();
    constexpr int fewest = 140;
    // The scroll area is first brought down to its fewest pixels so that the form's minimum
    // height, less those pixels, measures what surrounds the lines. Measuring with the previous
    // fit still in place would count the old line height as surroundings.
    m_linesScroll->setMinimumHeight(fewest);
    const int around = minimumSizeHint().height() - fewest;
    const int room = roomHeightFor(this) - around;
    // With 400 pixels around the lines and 1000 available, room is 600: lines needing 250 get 252,
    // lines needing 900 get 600 and scroll. The outer max keeps 140 even when room is smaller or
    // negative.
    m_linesScroll->setMinimumHeight(std::max(fewest, std::min(m_lines->sizeHint().height() + 2, room)));
    // The dialog only grows here; removing lines lowers the minimum height but leaves the window
    // at its present size.
    if (height() < minimumSizeHint().height())
        resize(width(), minimumSizeHint().height());
    keepOnScreen(this);
}

std::optional<ServiceQuote> QuoteEditorDialog::edit(AppContext& context, const std::optional<QuoteView>& existing, QWidget* parent)
{
    // The dialog lives on the stack for the length of exec(), so the saved quote is copied into
    // the return value before it is destroyed.
    QuoteEditorDialog dialog(context, existing, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.saved();
}

void QuoteEditorDialog::chooseCustomer(const std::optional<Customer>& customer)
{
    // Stored before refresh(), which reads m_customer to enable the save button; an empty value
    // clears the choice and disables saving.
    m_customer = customer;
    m_picker->setSelected(customer);
    refresh();
}

void QuoteEditorDialog::refresh()
{
    const AppSession* session = m_context.currentSession();
    const QString globalText = m_global->text().trimmed();
    // Text that does not parse counts as 0 for the estimate, so a half-typed amount does not
    // interrupt the typing. save() goes through requireTypedMoney() instead.
    const qint64 global = globalText.isEmpty() ? 0 : parseMoney(session, globalText).value_or(0);
    const qint64 lines = m_lines->estimate();
    // Figures that cannot make a quote say why in place of the total, as they are typed.
    QString refusal = m_lines->refusal();
    // A refusal from the lines themselves takes precedence; the check of the total against the
    // discount is made only when the lines have nothing to report. With lines at 50000, a discount
    // of 5000 and no refusal, 45000 is formatted as the total.
    if (refusal.isEmpty())
        refusal = quoteFiguresRefusal(lines, global);
    m_estimate->setStyleSheet(refusal.isEmpty() ? QString() : QStringLiteral("color: %1;").arg(AppTheme::light().error().name()));
    m_estimate->setText(refusal.isEmpty() ? ::tr(QStringLiteral("Total estimé : {a}"), { { QStringLiteral("a"), formatMoney(session, lines - global) } })
                                          : refusal);
    // A refusal shown in the label does not disable the button; only a missing customer or a save
    // in progress does.
    if (m_save)
        m_save->setEnabled(m_customer.has_value() && !m_saving);
}

void QuoteEditorDialog::save()
{
    const AppSession* session = m_context.currentSession();
    // What the typing cannot give is refused over the dialog, which keeps it.
    const std::optional<QuoteDraft> draft = runGuarded(this, [&] {
        const QString day = requireTypedDay(m_valid->text(), ::tr(QStringLiteral("Valable jusqu'au")));
        const QString globalText = m_global->text().trimmed();
        const qint64 global = globalText.isEmpty() ? 0 : requireTypedMoney(session, globalText);
        return QuoteDraft { .customerId = m_customer ? m_customer->id : QString(), .title = m_title->text(), .validUntil = day,
                            .lines = m_lines->inputs(), .globalDiscount = global, .notes = m_notes->toPlainText() };
    });
    if (!draft)
        return;
    // Set before the service call so that any refresh() during it keeps the button disabled and a
    // second click cannot start another save.
    m_saving = true;
    refresh();
    // The dialog may be destroyed while the guarded call runs; the QPointer then turns null, and
    // no member may be touched after that.
    QPointer<QuoteEditorDialog> self(this);
    const std::optional<ServiceQuote> saved = runGuarded(
        this, [&] { return m_context.service<ServicesService>().saveQuote(m_context.requireSession(), *draft, m_quoteId); },
        ::tr(QStringLiteral("Devis enregistré.")));
    if (!self)
        return;
    m_saving = false;
    refresh();
    // Without a saved quote the dialog stays open with the button enabled again. m_saved must be
    // set before accept(), because edit() reads it as soon as exec() returns.
    if (saved) {
        m_saved = saved;
        accept();
    }
}
