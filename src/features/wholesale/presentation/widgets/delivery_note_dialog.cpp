/*
 * Builds a form from the deliverable items of one sale and turns what is typed there into a
 * delivery note. The constructor loads the items once, lays out one quantity field per item and
 * files each field in m_quantities under the sale item's id. The submit callback runs prepare(),
 * which walks the same m_items, finds each field again by that id and sends a draft to
 * WholesaleService. The created note is kept in m_note for the caller to read after the dialog
 * closes. The item figures are those of the moment of opening and are not loaded again.
 */
#include "features/wholesale/presentation/widgets/delivery_note_dialog.h"

#include "features/wholesale/data/wholesale_service.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/quantity.h"
#include "shared/inputs/typed_days.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

QLineEdit* field(const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

DeliveryNoteDialog::DeliveryNoteDialog(AppContext& context, const Sale& sale, const Customer& customer, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Bon de livraison — vente {a}"), { { QStringLiteral("a"), sale.invoiceNumber } }), parent)
    , m_context(context)
    , m_sale(sale)
{
    setObjectName(QStringLiteral("deliveryNoteDialog"));
    resize(620, 560);
    // When the load gives nothing, m_items stays empty: the form still opens, shows the line
    // saying there is nothing to deliver, and keeps its prepare button disabled.
    runGuarded(this, [&] { m_items = m_context.service<WholesaleService>().deliverableItems(sale.id); });

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* grid = new QGridLayout(content);
    int row = 0;
    auto* name = new QLabel(customer.fullName, content);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    grid->addWidget(name, row++, 0, 1, 2);
    m_day = new DayField({ .label = ::tr(QStringLiteral("Livraison le *")) }, content);
    // The field holds the day as displayed, not in ISO form, so today's date goes through
    // CalendarDay::display first; prepare() reads it back with requireTypedDay.
    m_day->setText(CalendarDay::display(SystemClock {}.now().date().toString(QStringLiteral("yyyy-MM-dd"))));
    // Day and address share a grid row, so row advances only after the second column is filled;
    // carrier and vehicle do the same.
    grid->addWidget(m_day, row, 0);
    m_address = field(::tr(QStringLiteral("Adresse de livraison")), content);
    m_address->setText(customer.address.value_or(QString()));
    grid->addWidget(m_address, row++, 1);
    m_carrier = field(::tr(QStringLiteral("Livreur / transporteur")), content);
    grid->addWidget(m_carrier, row, 0);
    m_vehicle = field(::tr(QStringLiteral("Véhicule (immatriculation)")), content);
    grid->addWidget(m_vehicle, row++, 1);

    // Becomes true once one item has something remaining, and then decides whether a note can be
    // prepared at all.
    bool anyLeft = false;
    if (m_items.empty())
        grid->addWidget(new QLabel(::tr(QStringLiteral("Aucun article à livrer dans cette vente.")), content), row++, 0, 1, 2);
    for (const DeliverableItem& item : m_items) {
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(item.item.productNameSnapshot, content));
        const QString line = ::tr(QStringLiteral("Vendu {a} · déjà livré {b} · reste {c}"),
                                  { { QStringLiteral("a"), WholesaleService::inPacks(item.item.quantity, item.packaging) },
                                    { QStringLiteral("b"), Qty::format(item.delivered) },
                                    { QStringLiteral("c"), WholesaleService::inPacks(item.remaining(), item.packaging) } });
        m_lineTexts << line;
        texts->addWidget(new QLabel(line, content));
        grid->addLayout(texts, row, 0);
        auto* quantity = field(::tr(QStringLiteral("À livrer")), content);
        quantity->setText(item.remaining() > 0 ? Qty::format(item.remaining()) : QStringLiteral("0"));
        // A fully delivered item stays visible with a disabled field holding 0. prepare() still
        // reads that field, and the zero keeps the item out of the draft.
        quantity->setEnabled(item.remaining() > 0);
        anyLeft = anyLeft || item.remaining() > 0;
        m_quantities.insert(item.item.id, quantity);
        grid->addWidget(quantity, row++, 1);
    }
    m_notes = field(::tr(QStringLiteral("Notes")), content);
    grid->addWidget(m_notes, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    scroll->setWidget(content);
    body()->addWidget(scroll);

    connect(addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton")), &QPushButton::clicked, this,
            &QDialog::reject);
    m_prepare = addButton(::tr(QStringLiteral("Préparer le bon")), "filled", QStringLiteral("prepareButton"));
    m_prepare->setEnabled(anyLeft);
    setSubmit([this] { return prepare(); });
    connect(m_prepare, &QPushButton::clicked, this, &StandardDialog::submit);
}

// Works in two stages: check the day and all quantities, then call the service. The first bad
// entry returns false before anything is created, leaving the typed values in place for
// correction.
bool DeliveryNoteDialog::prepare()
{
    const std::optional<QString> day
        = runGuarded(this, [&] { return requireTypedDay(m_day->text(), ::tr(QStringLiteral("Livraison le"))); });
    if (!day)
        return false;
    DeliveryNoteDraft draft { .saleId = m_sale.id, .deliveryDay = *day, .address = m_address->text(),
                              .carrier = m_carrier->text(), .vehicle = m_vehicle->text(), .notes = m_notes->text() };
    for (const DeliverableItem& item : m_items) {
        // The lookup relies on the constructor having inserted a field for each entry of m_items;
        // an item added later without one would give a null pointer here.
        const std::optional<qint64> quantity = Qty::parse(m_quantities.value(item.item.id)->text().trimmed());
        if (!quantity || *quantity < 0) {
            showNotice(this, ::tr(QStringLiteral("Quantité invalide pour « {a} »."), { { QStringLiteral("a"), item.item.productNameSnapshot } }),
                       { .kind = NoticeKind::error });
            return false;
        }
        // Zero means not in this delivery. With 5 typed for one item and 0 for another, the draft
        // carries a single line of 5.
        if (*quantity > 0)
            draft.lines.push_back({ item.item.id, *quantity });
    }
    // Disabled during the call so that a second click cannot ask for a second note, then enabled
    // again whatever the outcome so that a refused note can be retried.
    m_prepare->setEnabled(false);
    m_note = runGuarded(
        this, [&] { return m_context.service<WholesaleService>().createDeliveryNote(m_context.requireSession(), draft); },
        ::tr(QStringLiteral("Bon de livraison préparé.")));
    m_prepare->setEnabled(true);
    return m_note.has_value();
}
