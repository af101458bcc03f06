/*
 * Shows one batch: a band of facts at the top and the list of its movements below. The constructor
 * does all the loading, first writing the facts from the view it is given, then reading the
 * movements into m_lines. cardLine turns one movement into what the list paints, and lineTexts
 * turns the same cards into the plain text of the model's rows. Row n of the model and entry n of
 * m_lines must therefore stay the same movement. The view is used during construction only and
 * need not outlive it.
 */
#include "features/pharmacy/presentation/widgets/batch_trace_dialog.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/domain/expiry_rule.h"

#include "core/i18n/translation.h"
#include "core/i18n/app_language.h"
#include "core/providers/app_context.h"
#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/run_guarded.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

BatchTraceDialog::BatchTraceDialog(AppContext& context, const BatchView& view, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Lot {a} — {b}"),
                          { { QStringLiteral("a"), view.batch.batchNumber }, { QStringLiteral("b"), view.product.name } }),
                     parent)
{
    setObjectName(QStringLiteral("batchTraceDialog"));
    resize(720, 420);
    const PharmacyBatch& batch = view.batch;
    m_facts << ::tr(QStringLiteral("Péremption : {a}"), { { QStringLiteral("a"), CalendarDay::display(batch.expiryDate) } });
    if (batch.manufacturingDate)
        m_facts << ::tr(QStringLiteral("Fabrication : {a}"), { { QStringLiteral("a"), CalendarDay::display(*batch.manufacturingDate) } });
    m_facts << ::tr(QStringLiteral("Reçu : {a}"), { { QStringLiteral("a"), Qty::format(batch.initialQuantity) } });
    // Kept apart because the loop below finds this fact by its text to make it bold.
    const QString remaining = ::tr(QStringLiteral("Restant : {a}"), { { QStringLiteral("a"), Qty::format(batch.quantity) } });
    m_facts << remaining;
    if (view.supplierName)
        m_facts << ::tr(QStringLiteral("Fournisseur : {a}"), { { QStringLiteral("a"), *view.supplierName } });
    // The block reason must be added last: the loop colours the last fact red when there is a
    // reason, so a fact added after this one would take the colour in its place.
    if (batch.blockReason)
        m_facts << ::tr(QStringLiteral("Bloqué : {a}"), { { QStringLiteral("a"), *batch.blockReason } });

    auto* facts = new QWidget(this);
    auto* flow = new FlowLayout(facts);
    for (const QString& fact : m_facts) {
        auto* label = new QLabel(fact, facts);
        if (fact == remaining)
            label->setStyleSheet(QStringLiteral("font-weight: 700;"));
        else if (batch.blockReason && fact == m_facts.back())
            label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(attentionRed).name()));
        flow->addWidget(label);
    }
    body()->addWidget(facts);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    body()->addWidget(divider);

    const std::optional<std::vector<BatchTraceLine>> lines =
        runGuarded(this, [&] { return context.service<PharmacyService>().batchTrace(batch.id); });
    // A failed read leaves no lines, and the dialog still opens with its facts. m_lines has to be
    // filled before lineTexts and the list use it.
    m_lines = lines.value_or(std::vector<BatchTraceLine> {});
    // The lines are painted by the list, none is a widget of its own.
    m_rows = new QStandardItemModel(this);
    // One row for each movement, in the order of m_lines. Sorting or filtering this model alone
    // would make cardLine describe another movement.
    for (const QString& text : lineTexts())
        m_rows->appendRow(new QStandardItem(text));
    m_list = new ListTable(AppIconKind::eventNote, QStringLiteral("Aucun mouvement."), this);
    m_list->setObjectName(QStringLiteral("traceList"));
    // The card is made from the row number whenever the list asks for it, so m_lines must stay in
    // place as long as the list does.
    m_list->showCardLines([this](int row) { return cardLine(row); }, { .titleChips = false });
    m_list->setModel(m_rows);
    // The card hugs its lines (scrolling once they pass the dialog); the room left stays below.
    body()->addWidget(m_list);
    body()->addStretch(1);
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

CardLine BatchTraceDialog::cardLine(int index) const
{
    // at() throws for an index outside the list, and a negative one becomes a very large number
    // and throws too.
    const BatchTraceLine& line = m_lines.at(static_cast<std::size_t>(index));
    const PharmacyBatchMovement& movement = line.movement;
    // The incoming quantity alone decides the direction: a movement with nothing coming in gets
    // the up arrow, the orange colour and a minus, even if its outgoing quantity is zero too.
    const bool incoming = movement.quantityIn > 0;
    const QColor green = QColor::fromRgba(0xFF3CB80F);
    const QLocale locale(I18n::isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
    CardLine card;
    card.avatar = CardLine::Avatar::icon;
    card.avatarIcon = incoming ? AppIconKind::arrowDown : AppIconKind::arrowUp;
    card.avatarColor = incoming ? green : QColor::fromRgba(0xFFFF8A00);
    card.title = ::tr(TextContext::stockRegister, traceTypeLabel(movement.movementType));
    card.details = locale.toString(movement.movementDate, QStringLiteral("dd/MM/yyyy HH:mm"));
    const QString details = traceDetails(line);
    // The dash is added only when there is something after it, so a movement without details shows
    // its date alone.
    if (!details.isEmpty())
        card.details += QStringLiteral(" — ") + details;
    // The minus is the typographic sign, not a hyphen, so code that compares or searches these
    // texts must use the same character.
    card.amount = incoming ? QStringLiteral("+") + Qty::format(movement.quantityIn)
                           : QStringLiteral("−") + Qty::format(movement.quantityOut);
    // Incoming in green; outgoing in the list's own colour.
    if (incoming)
        card.amountColor = green;
    card.amountWeight = QFont::Bold;
    return card;
}

QStringList BatchTraceDialog::lineTexts() const
{
    QStringList texts;
    for (int i = 0; i < static_cast<int>(m_lines.size()); ++i) {
        // Built from the painted card, so the text of a row cannot drift from what is shown. Each
        // text has three lines: title, date with details, then the signed amount.
        const CardLine card = cardLine(i);
        texts << card.title + QStringLiteral("\n") + card.details + QStringLiteral("\n") + card.amount;
    }
    return texts;
}
