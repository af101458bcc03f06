/*
 * Keeps one set of entry widgets per delivered lot in a vector and mirrors that vector into a
 * grid, grid row i showing m_rows[i]. The constructor seeds the vector from the purchase lines
 * with something left to receive, addRowAfter inserts into it, and layoutRows redraws the grid
 * after either. Submitting runs save, which has collect turn the widgets into receipt lines and
 * calls the pharmacy service only when collect returned no message. What the user has typed lives
 * in the widgets alone, so redrawing has to move them and never recreate them.
 */
#include "features/pharmacy/presentation/widgets/purchase_batches_dialog.h"

#include "features/pharmacy/data/pharmacy_service.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/run_guarded.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

PurchaseBatchesDialog::PurchaseBatchesDialog(AppContext& context, PurchaseDetail detail, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Réception avec lots")), parent)
    , m_context(context)
    , m_detail(std::move(detail))
{
    setObjectName(QStringLiteral("purchaseBatchesDialog"));
    setMinimumWidth(760);
    for (const PurchaseItem& item : m_detail.items) {
        // A line already received in full gets no row. If that holds for the whole purchase, the
        // dialog opens with an empty grid and saving stops on the "nothing to receive" message.
        const qint64 remaining = remainingToReceive(item);
        if (remaining > 0)
            m_rows.push_back(makeRow(item, remaining));
    }

    auto* intro = new QLabel(::tr(QStringLiteral("Une ligne par lot livré ; « + » ajoute un second lot pour le même produit.")),
                             this);
    intro->setWordWrap(true);
    intro->setProperty("role", "secondary");
    auto* holder = new QWidget(this);
    // The grid must exist before layoutRows runs. The row fields were created earlier with the
    // dialog as parent; adding them to this layout moves them under the scrolled holder.
    m_grid = new QGridLayout(holder);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(0, 2);
    m_grid->setColumnStretch(2, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(holder);
    scroll->setMinimumHeight(220);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setProperty("role", "error");
    m_message->setWordWrap(true);
    m_message->hide();

    body()->addWidget(intro);
    body()->addWidget(scroll, 1);
    body()->addWidget(m_message);
    layoutRows();

    QPushButton* cancel = addButton(::tr(QStringLiteral("Annuler")), "text", QStringLiteral("cancelButton"));
    QPushButton* receive = addButton(::tr(QStringLiteral("Réceptionner")), "filled", QStringLiteral("receiveButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Submitting reports what save() returns: false for a refused entry or a receipt that was not
    // recorded.
    setSubmit([this] { return save(); });
    connect(receive, &QPushButton::clicked, this, &StandardDialog::submit);
}

// Rows seeded by the constructor pass the remaining quantity; rows added by "+" pass nullopt and
// start blank, so one left untouched is skipped by collect. The dialog's widget tree owns the
// fields and LotRow only points to them, so copying or moving a row inside the vector is harmless.
PurchaseBatchesDialog::LotRow PurchaseBatchesDialog::makeRow(const PurchaseItem& item, std::optional<qint64> quantity)
{
    LotRow row { .item = item };
    row.quantity = new QLineEdit(quantity ? Qty::format(*quantity) : QString(), this);
    row.quantity->setObjectName(QStringLiteral("quantityField"));
    row.quantity->setPlaceholderText(::tr(QStringLiteral("Quantité")));
    row.quantity->setAlignment(Qt::AlignRight);
    row.number = new QLineEdit(this);
    row.number->setObjectName(QStringLiteral("batchNumberField"));
    row.number->setPlaceholderText(::tr(QStringLiteral("N° de lot")));
    row.expiry = new DayField({ .label = ::tr(QStringLiteral("Péremption")) }, this);
    row.expiry->setObjectName(QStringLiteral("expiryField"));
    return row;
}

void PurchaseBatchesDialog::layoutRows()
{
    // takeAt hands over the layout item, not its widget, so each item is deleted here while the
    // entry fields live on with their text.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        // The fields move to their new place; the labels and "+" buttons are built again.
        QWidget* widget = item->widget();
        if (widget && (widget->objectName() == QStringLiteral("rowLabel")
                       || widget->objectName() == QStringLiteral("otherBatchButton"))) {
            // This can run inside the click of the very "+" button being removed, so deletion
            // waits for the event loop; deleting it at once would destroy the sender during its
            // own signal. Hiding it keeps the old widget from showing until then.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < static_cast<int>(m_rows.size()); ++i) {
        const LotRow& row = m_rows[i];
        // The remainder is that of the purchase line, not reduced by what sibling rows hold: with
        // 10 left, split into lots of 6 and 4, both rows still read "reste 10".
        const qint64 remaining = remainingToReceive(row.item);
        auto* label = new QLabel(::tr(QStringLiteral("{a}\nreste {b}"), { { QStringLiteral("a"), row.item.productNameSnapshot },
                                                                          { QStringLiteral("b"), Qty::format(remaining) } }),
                                 this);
        label->setObjectName(QStringLiteral("rowLabel"));
        auto* plus = new QToolButton(this);
        plus->setObjectName(QStringLiteral("otherBatchButton"));
        plus->setText(QStringLiteral("+"));
        plus->setToolTip(::tr(QStringLiteral("Autre lot pour ce produit")));
        // The row index is captured by value and is right only until the next insertion, which is
        // why addRowAfter has the buttons rebuilt each time.
        connect(plus, &QToolButton::clicked, this, [this, i] { addRowAfter(i); });
        m_grid->addWidget(label, i, 0);
        m_grid->addWidget(row.quantity, i, 1);
        m_grid->addWidget(row.number, i, 2);
        m_grid->addWidget(row.expiry, i, 3);
        m_grid->addWidget(plus, i, 4);
    }
}

void PurchaseBatchesDialog::addRowAfter(int index)
{
    if (index < 0 || index >= static_cast<int>(m_rows.size()))
        return;
    // Copied, not referenced, because the insertion below may move the vector's storage.
    const PurchaseItem item = m_rows[index].item;
    m_rows.insert(m_rows.begin() + index + 1, makeRow(item, std::nullopt));
    layoutRows();
    // After "+" on row 0 of three, the new row is 1 and the former rows 1 and 2 become 2 and 3.
    m_rows[index + 1].quantity->setFocus();
}

// Stops at the first row in error and drops the lines gathered before it, so a result carries
// either lines or a message, and no partial receipt can go out.
PurchaseBatchesDialog::Collected PurchaseBatchesDialog::collect() const
{
    Collected result;
    for (const LotRow& row : m_rows) {
        const QString typed = row.quantity->text().trimmed();
        // Blank becomes 0 before parsing, which separates "skip this row" from an unreadable text,
        // for which parse gives nullopt.
        const std::optional<qint64> quantity = typed.isEmpty() ? std::optional<qint64>(0) : Qty::parse(typed);
        if (!quantity) {
            result.lines.clear();
            result.message = ::tr(QStringLiteral("Quantité invalide pour « {a} »."),
                                  { { QStringLiteral("a"), row.item.productNameSnapshot } });
            return result;
        }
        if (*quantity <= 0)
            continue;
        const std::optional<QString> expiry = CalendarDay::fromInput(row.expiry->text());
        const QString number = row.number->text().trimmed();
        if (number.isEmpty() || !expiry) {
            result.lines.clear();
            result.message = ::tr(QStringLiteral("Numéro de lot et péremption obligatoires pour « {a} »."),
                                  { { QStringLiteral("a"), row.item.productNameSnapshot } });
            return result;
        }
        // Two lots of one product give two lines with the same purchaseItemId, told apart by batch
        // number and expiry.
        result.lines.push_back({ .purchaseItemId = row.item.id, .quantity = *quantity, .batchNumber = number,
                                 .expiry = *expiry });
    }
    if (result.lines.empty())
        result.message = ::tr(QStringLiteral("Aucune quantité à réceptionner."));
    return result;
}

bool PurchaseBatchesDialog::save()
{
    const Collected collected = collect();
    if (!collected.message.isEmpty()) {
        m_message->setText(collected.message);
        m_message->show();
        return false;
    }
    const AppSession& session = m_context.requireSession();
    PharmacyService& pharmacy = m_context.service<PharmacyService>();
    // An empty optional means nothing was recorded; returning false then leaves the typed rows
    // available for another try.
    const std::optional<Purchase> received = runGuarded(
        this, [&] { return pharmacy.receivePurchase(session, m_detail.purchase.id, collected.lines); },
        ::tr(QStringLiteral("Réception enregistrée : stock et lots mis à jour.")));
    return received.has_value();
}

bool openPurchaseBatches(AppContext& context, QWidget* parent, const PurchaseDetail& detail)
{
    PurchaseBatchesDialog dialog(context, detail, parent);
    return dialog.exec() == QDialog::Accepted;
}
