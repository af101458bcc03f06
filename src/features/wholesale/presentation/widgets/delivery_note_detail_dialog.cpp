/*
 * Shows one delivery note, with printing and, while it is still prepared, delivery and
 * cancellation. reload() is the centre: it fetches the note by m_noteId into m_view, empties the
 * column and builds it again from the result. deliver() and cancelNote() each ask for a text, call
 * the service and go through reload() on success, so the chip and buttons follow the stored
 * status. print() uses the view already loaded.
 */
#include "features/wholesale/presentation/widgets/delivery_note_detail_dialog.h"

#include "features/wholesale/data/wholesale_service.h"
#include "features/wholesale/export/delivery_note_document.h"
#include "features/wholesale/presentation/widgets/delivery_chip.h"
#include "features/wholesale/presentation/widgets/screen_helpers.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/prompt_text.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

DeliveryNoteDetailDialog::DeliveryNoteDetailDialog(AppContext& context, const QString& noteId, QWidget* parent)
    : StandardDialog(::tr(QStringLiteral("Bon de livraison")), parent)
    , m_context(context)
    , m_noteId(noteId)
{
    setObjectName(QStringLiteral("deliveryNoteDetailDialog"));
    resize(560, 520);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_lines = new QVBoxLayout(m_content);
    scroll->setWidget(m_content);
    body()->addWidget(scroll);

    m_print = addButton(::tr(QStringLiteral("Imprimer")), "", QStringLiteral("printButton"));
    connect(m_print, &QPushButton::clicked, this, &DeliveryNoteDetailDialog::print);
    m_cancel = addButton(::tr(QStringLiteral("Annuler le bon")), "text", QStringLiteral("cancelNoteButton"));
    connect(m_cancel, &QPushButton::clicked, this, &DeliveryNoteDetailDialog::cancelNote);
    m_deliver = addButton(::tr(QStringLiteral("Livré")), "filled", QStringLiteral("deliverButton"));
    connect(m_deliver, &QPushButton::clicked, this, &DeliveryNoteDetailDialog::deliver);
    connect(addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton")), &QPushButton::clicked, this,
            &QDialog::accept);
    // Must come last, since it sets the state of the three action buttons and fills the column
    // made above.
    reload();
}

void DeliveryNoteDetailDialog::reload()
{
    // A failed reading leaves m_view empty: the column is cleared, printing is disabled and the
    // two status buttons are hidden.
    m_view = runGuarded(this, [&] { return m_context.service<WholesaleService>().noteDetail(m_noteId); });
    // takeAt() hands the item over to the caller, and deleting an item does not delete its widget,
    // hence the two steps. The closing stretch has no widget, so only its item goes. Widgets are
    // hidden at once because deleteLater() waits for the event loop.
    while (QLayoutItem* item = m_lines->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const AppSession* session = signedInSession(m_context);
    m_texts.clear();
    // Delivering and cancelling share one condition: the note is still prepared and the user holds
    // the right. A delivered or cancelled note can only be read and printed.
    const bool open = m_view && m_view->note.status == QStringLiteral("prepared") && session
        && session->can(QStringLiteral("wholesale.validate"));
    m_cancel->setVisible(open);
    m_deliver->setVisible(open);
    m_print->setEnabled(m_view.has_value());
    if (!m_view)
        return;

    const DeliveryNote& note = m_view->note;
    setWindowTitle(::tr(QStringLiteral("Bon {a}"), { { QStringLiteral("a"), note.reference } }));
    auto* heading = new QHBoxLayout;
    auto* title = new QLabel(windowTitle(), m_content);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    heading->addWidget(title, 1);
    heading->addWidget(deliveryChip(note.status, m_content));
    // The heading is wrapped in a widget and not added as a bare layout, because the clearing loop
    // removes only widgets held directly by m_lines; labels in a nested layout would stay on
    // screen after a reload.
    auto* headingBox = new QWidget(m_content);
    headingBox->setLayout(heading);
    m_lines->addWidget(headingBox);

    // Records each text in m_texts as it is shown, so texts() gives the content without walking
    // the labels.
    const auto text = [this](const QString& value) {
        auto* label = new QLabel(value, m_content);
        label->setWordWrap(true);
        m_texts << value;
        m_lines->addWidget(label);
        return label;
    };
    text(::tr(QStringLiteral("{a} · vente {b}"), { { QStringLiteral("a"), m_view->customer.fullName },
                                                   { QStringLiteral("b"), m_view->sale.invoiceNumber } }));
    QStringList transport { QStringLiteral("Livraison le ") + CalendarDay::display(note.deliveryDay) };
    if (note.address)
        transport << *note.address;
    if (note.carrier)
        transport << QStringLiteral("Livreur : ") + *note.carrier;
    if (note.vehicle)
        transport << QStringLiteral("Véhicule : ") + *note.vehicle;
    text(transport.join(QStringLiteral(" · ")));
    // Needs the status and the time together; the receiver is optional and simply left out when
    // absent.
    if (note.status == QStringLiteral("delivered") && note.deliveredAt) {
        const QLocale locale(I18n::current() == AppLanguage::en ? QStringLiteral("en_US") : QStringLiteral("fr_FR"));
        const QString by = note.receivedBy
            ? ::tr(QStringLiteral(", reçu par {a}"), { { QStringLiteral("a"), *note.receivedBy } })
            : QString();
        text(::tr(QStringLiteral("Livré le {a}{b}"), { { QStringLiteral("a"), locale.toString(*note.deliveredAt, QStringLiteral("dd/MM/yyyy HH:mm")) },
                                                      { QStringLiteral("b"), by } }));
    }
    if (note.status == QStringLiteral("cancelled"))
        text(::tr(QStringLiteral("Annulé : {a}"), { { QStringLiteral("a"), note.cancelReason.value_or(QString()) } }));
    auto* divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    m_lines->addWidget(divider);
    for (const DeliveryNoteItem& line : m_view->lines) {
        auto* row = new QWidget(m_content);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QLabel(line.description, row), 1);
        // A product without an entry yields the end iterator, which must not be dereferenced, so
        // inPacks() then gets no packaging.
        const auto packaging = m_view->packagings.constFind(line.productId);
        auto* quantity = new QLabel(WholesaleService::inPacks(line.quantity, packaging == m_view->packagings.constEnd()
                                                                                 ? std::nullopt
                                                                                 : std::optional<ProductPackaging>(*packaging)),
                                    row);
        quantity->setFont(bold);
        layout->addWidget(quantity);
        m_texts << line.description + QStringLiteral(" ") + quantity->text();
        m_lines->addWidget(row);
    }
    if (note.notes)
        text(*note.notes);
    m_lines->addStretch(1);
}

QStringList DeliveryNoteDetailDialog::texts() const
{
    return m_texts;
}

QPushButton* DeliveryNoteDetailDialog::button(const QString& text) const
{
    for (QPushButton* button : findChildren<QPushButton*>()) {
        // Compares with the label as displayed, so the text must be in the current language.
        // isHidden() is used because isVisible() would be false for every button until the dialog
        // itself is shown.
        if (button->text() == text && !button->isHidden())
            return button;
    }
    return nullptr;
}

void DeliveryNoteDetailDialog::print()
{
    if (m_view)
        printDeliveryNote(this, m_context, *m_view);
}

void DeliveryNoteDetailDialog::deliver()
{
    // The prompt can outlast this dialog, so self is checked before any member is used.
    QPointer<DeliveryNoteDetailDialog> self(this);
    const std::optional<QString> receiver =
        promptText(this, ::tr(QStringLiteral("Livraison effectuée")), ::tr(QStringLiteral("Reçu par (nom du réceptionnaire)")));
    if (!self || !receiver)
        return;
    // Only a missing answer stops the delivery; an empty name goes on to the service as typed. The
    // view is reloaded on success alone.
    if (runGuarded(this, [&] { m_context.service<WholesaleService>().markDelivered(m_context.requireSession(), m_noteId, *receiver); },
                   ::tr(QStringLiteral("Livraison confirmée."))))
        reload();
}

void DeliveryNoteDetailDialog::cancelNote()
{
    QPointer<DeliveryNoteDetailDialog> self(this);
    const std::optional<QString> reason = promptText(this, ::tr(QStringLiteral("Annuler le bon")), ::tr(QStringLiteral("Motif *")),
                                                     { .ok = QStringLiteral("Valider"), .destroys = true });
    // Unlike the receiver's name, the reason is required: blank text, spaces included, ends here
    // without calling the service. A reason that passes is sent untrimmed.
    if (!self || !reason || reason->trimmed().isEmpty())
        return;
    if (runGuarded(this, [&] { m_context.service<WholesaleService>().cancelNote(m_context.requireSession(), m_noteId, *reason); },
                   ::tr(QStringLiteral("Bon annulé."))))
        reload();
}
