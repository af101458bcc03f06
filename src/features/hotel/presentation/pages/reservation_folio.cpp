/*
 * Lays out a stay's bill in one pass, in the constructor: nights, tourist tax, services and
 * deposits go into a scrolling list, and the totals, followed by the balance or the invoice, stay
 * below it. amountRow() builds each priced line, and add() places those of the list in m_rows. The
 * reservation's status and the session's rights decide which action buttons exist, and a click
 * runs a callback from FolioActions. The stay's total is read from the folio, not summed from the
 * rows, so the two agree only if the folio is consistent. lines() finds the rows again by object
 * name.
 */
#include "features/hotel/presentation/pages/reservation_folio.h"

#include "features/hotel/presentation/hotel_labels.h"

#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Width in pixels kept at the end of each row, with or without a button, so that the amounts line
// up.
constexpr int trailingSlot = 28;

// amountRow() puts these names on its labels and lines() searches for them, so both must keep
// using the same constants.
const QString labelName = QStringLiteral("folioLabel");
const QString amountName = QStringLiteral("folioAmount");

// An unknown status comes back unchanged, so the line still shows something. The constructor calls
// this for deposits that are no longer held and lowercases the result, so an applied one reads
// "imputé".
QString depositStatusLabel(const QString& status)
{
    if (status == HotelDepositStatus::held)
        return QStringLiteral("Détenu");
    if (status == HotelDepositStatus::applied)
        return QStringLiteral("Imputé");
    if (status == HotelDepositStatus::refunded)
        return QStringLiteral("Remboursé");
    if (status == HotelDepositStatus::retained)
        return QStringLiteral("Conservé");
    return status;
}

QString timeText(const QDateTime& time) { return QLocale(QStringLiteral("fr_FR")).toString(time, QStringLiteral("dd/MM/yyyy HH:mm")); }

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px;"));
    return label;
}

} // namespace

// The icon is used only during the call, so a pointer to a local QIcon is enough; null leaves the
// icon out. An empty amountStyle means plain bold. With a null parent the caller has to give the
// row an owner, as add() does.
QWidget* ReservationFolio::amountRow(const QString& label, const QString& amount, const QIcon* icon, const QString& amountStyle,
                                     QWidget* trailing, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("folioRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    if (icon) {
        auto* mark = new QLabel(row);
        mark->setPixmap(icon->pixmap(18, 18));
        layout->addWidget(mark);
    }
    auto* text = new ElidedLabel(label, row);
    text->setObjectName(labelName);
    // The caption takes the spare width, which pushes the amount and the slot to the right edge.
    layout->addWidget(text, 1);
    auto* value = new QLabel(amount, row);
    value->setObjectName(amountName);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setStyleSheet(amountStyle.isEmpty() ? QStringLiteral("font-weight: bold;") : amountStyle);
    layout->addWidget(value);
    // The slot is added even when trailing is null; without it, the amounts of rows with no button
    // would sit further right.
    auto* slot = new QWidget(row);
    slot->setFixedWidth(trailingSlot);
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    if (trailing) {
        // The button may arrive without a parent; from here it belongs to the row and is deleted
        // with it.
        trailing->setParent(slot);
        slotLayout->addWidget(trailing);
    }
    layout->addWidget(slot);
    return row;
}

ReservationFolio::ReservationFolio(const StayFolio& folio, const AppSession* session, FolioActions actions, QWidget* parent)
    : QFrame(parent)
    , m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("reservationFolio"));
    setFrameShape(QFrame::StyledPanel);
    const AppTheme& theme = AppTheme::light();
    const HotelReservation& reservation = folio.view.reservation;
    const QString& status = reservation.status;
    const bool inHouse = status == HotelReservationStatus::checkedIn;
    // A deposit can be taken from confirmation until check-out, while a service needs the guest in
    // house. In any other status neither button is created.
    const bool open = status == HotelReservationStatus::confirmed || inHouse;
    // A null session has no rights, so the buttons that depend on one are left out.
    const auto can = [session](const char* code) { return session && session->can(QString::fromLatin1(code)); };
    const auto money = [session](qint64 amount) { return formatMoney(session, amount); };

    auto* head = new QHBoxLayout;
    head->addWidget(heading(::tr(QStringLiteral("Note du séjour")), this), 1);
    if (open && can("hotel.create")) {
        m_deposit = new QPushButton(inHouse ? ::tr(QStringLiteral("Acompte")) : ::tr(QStringLiteral("Arrhes")), this);
        m_deposit->setObjectName(QStringLiteral("depositButton"));
        m_deposit->setIcon(appIcon(AppIconKind::wallet, theme.primary()));
        // The callback is copied into the lambda because actions is a parameter and is gone when
        // the constructor returns.
        connect(m_deposit, &QPushButton::clicked, this, [run = actions.addDeposit] { run(); });
        head->addWidget(m_deposit);
    }
    if (inHouse && can("hotel.create")) {
        m_charge = new QPushButton(::tr(QStringLiteral("Prestation")), this);
        m_charge->setObjectName(QStringLiteral("chargeButton"));
        m_charge->setIcon(appIcon(AppIconKind::roomService, theme.primary()));
        connect(m_charge, &QPushButton::clicked, this, [run = actions.addCharge] { run(); });
        head->addWidget(m_charge);
    }

    // It has no parent yet: setWidget() below gives it to the scroll area. m_rows is placed before
    // the stretch, so rows added later still stack from the top.
    auto* list = new QWidget;
    auto* listColumn = new QVBoxLayout(list);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->addLayout(m_rows);
    listColumn->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);

    // The nights, one line per segment; the pieces are joined as written.
    const QIcon bed = appIcon(AppIconKind::bed, theme.secondaryText());
    for (std::size_t i = 0; i < folio.segments.size(); ++i) {
        const NightSegment& segment = folio.segments[i];
        QString label = QStringLiteral("Chambre ") + segment.room.roomNumber + QStringLiteral(" — ") + nightsLabel(segment.nights)
                        + QStringLiteral(" × ") + money(segment.rate) + QStringLiteral(" (du ") + HotelDay::display(segment.from)
                        + QStringLiteral(" au ") + HotelDay::display(segment.to()) + QStringLiteral(")");
        // Only the last segment of a guest in house is still running. After one room change there
        // are two segments, and the second alone gets the suffix.
        if (inHouse && i + 1 == folio.segments.size())
            label += ::tr(QStringLiteral(" — à ce jour"));
        // Widened before multiplying so that the product is computed in 64 bits: 3 nights at 25
        // 000 give 75 000.
        add(amountRow(label, money(qint64(segment.nights) * segment.rate), &bed));
    }
    if (folio.touristTaxTotal > 0) {
        const QIcon tax = appIcon(AppIconKind::receipt, theme.secondaryText());
        add(amountRow(QStringLiteral("Taxe de séjour — ") + QString::number(reservation.adults) + QStringLiteral(" adulte(s)"),
                      money(folio.touristTaxTotal), &tax));
    }
    const QIcon service = appIcon(AppIconKind::roomService, theme.secondaryText());
    for (const HotelCharge& charge : folio.charges) {
        // A cancelled service stays on the bill, struck through and with its reason; if none was
        // recorded, nothing follows the colon.
        const bool cancelled = charge.cancelledAt.has_value();
        QString label = Qty::format(charge.quantity) + QStringLiteral(" × ") + charge.description + QStringLiteral(" — ")
                        + timeText(charge.chargeDate);
        if (cancelled)
            label += ::tr(QStringLiteral(" — annulée : {a}"), { { QStringLiteral("a"), charge.cancelReason.value_or(QString()) } });
        QToolButton* cancel = nullptr;
        // Cancelling is offered for a service that is not already cancelled, is not tied to a
        // sale, and only with the right to cancel.
        if (!cancelled && !charge.saleId && can("hotel.cancel")) {
            cancel = new QToolButton;
            cancel->setObjectName(QStringLiteral("cancelChargeButton"));
            cancel->setAutoRaise(true);
            cancel->setIcon(appIcon(AppIconKind::close, theme.error()));
            cancel->setToolTip(::tr(QStringLiteral("Annuler la prestation")));
            // The charge is captured by value, since the click comes long after the loop and the
            // folio reference may have ended.
            connect(cancel, &QToolButton::clicked, this, [run = actions.cancelCharge, charge] { run(charge); });
        }
        QWidget* row = amountRow(label, money(lineValue(charge.quantity, charge.unitPrice)), &service, {}, cancel);
        if (cancelled) {
            for (QLabel* text : row->findChildren<QLabel*>()) {
                // Starting from the label's current font keeps its size and family and adds just
                // the strike.
                QFont font = text->font();
                font.setStrikeOut(true);
                text->setFont(font);
            }
            // Set on the row, the effect fades the icon, the caption and the amount together; the
            // row takes ownership of it.
            auto* dim = new QGraphicsOpacityEffect(row);
            dim->setOpacity(0.5);
            row->setGraphicsEffect(dim);
            row->setProperty("cancelled", true);
        }
        if (cancel)
            m_cancelButtons.insert(charge.id, cancel);
        add(row);
    }
    if (!folio.deposits.empty()) {
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::HLine);
        m_rows->addWidget(divider);
        for (const FolioDeposit& entry : folio.deposits) {
            // Each deposit is listed with a minus sign whatever its status, but the balance
            // further down subtracts heldDeposits() alone. The icon's colour and the status word
            // tell the held ones from the others.
            const bool held = entry.deposit.status == HotelDepositStatus::held;
            const QIcon savings = appIcon(AppIconKind::wallet, held ? QColor::fromRgba(0xFF3CB80F) : QColor::fromRgba(0xFF9E9E9E));
            const QString label = (held ? ::tr(QStringLiteral("Arrhes / acompte"))
                                        : ::tr(QStringLiteral("Arrhes — {a}"),
                                               { { QStringLiteral("a"), depositStatusLabel(entry.deposit.status).toLower() } }))
                                  + QStringLiteral(" — ") + entry.method.name + QStringLiteral(" — ") + timeText(entry.payment.paymentDate);
            add(amountRow(label, QStringLiteral("− ") + money(entry.deposit.amount), &savings));
        }
    }

    auto* totals = new QVBoxLayout;
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    totals->addWidget(line);
    totals->addWidget(amountRow(::tr(QStringLiteral("Total du séjour")), money(folio.total), nullptr, {}, nullptr, this));
    const qint64 held = folio.heldDeposits();
    if (held > 0)
        totals->addWidget(amountRow(::tr(QStringLiteral("Arrhes et acomptes")), QStringLiteral("− ") + money(held), nullptr, {}, nullptr, this));
    // Without a sale the balance is still open. A total of 80 000 with 100 000 held gives −20 000,
    // shown as "TROP-PERÇU" 20 000; an exact match shows "RESTE À PAYER" with zero. Once there is
    // a sale, the invoice and its status take the balance's place.
    if (!folio.sale) {
        const qint64 difference = folio.total - held;
        totals->addWidget(amountRow(difference < 0 ? ::tr(QStringLiteral("TROP-PERÇU")) : ::tr(QStringLiteral("RESTE À PAYER")),
                                    money(difference < 0 ? -difference : difference), nullptr,
                                    QStringLiteral("font-size: 20px; font-weight: bold; color: %1;").arg(AppTheme::brandOrange().name()),
                                    nullptr, this));
    } else {
        auto* invoice = new QHBoxLayout;
        auto* number = new QLabel(::tr(QStringLiteral("Facture {a}"), { { QStringLiteral("a"), folio.sale->invoiceNumber } }), this);
        number->setObjectName(QStringLiteral("invoiceLabel"));
        number->setStyleSheet(QStringLiteral("font-weight: bold;"));
        invoice->addWidget(number);
        StatusChip* chip = saleStatusChip(folio.sale->status, this);
        chip->setObjectName(QStringLiteral("invoiceStatus"));
        invoice->addWidget(chip);
        invoice->addStretch(1);
        m_invoice = new QPushButton(::tr(QStringLiteral("Voir la facture")), this);
        m_invoice->setObjectName(QStringLiteral("invoiceButton"));
        connect(m_invoice, &QPushButton::clicked, this, [run = actions.showInvoice] { run(); });
        invoice->addWidget(m_invoice);
        totals->addLayout(invoice);
    }

    // The list takes the spare height and scrolls, so the header and the totals stay in view
    // however long the bill is.
    auto* column = new QVBoxLayout(this);
    column->addLayout(head);
    column->addWidget(scroll, 1);
    column->addLayout(totals);
}

void ReservationFolio::add(QWidget* row)
{
    // Rows for the list are built without a parent. This gives them an owner at once, and
    // addWidget() then moves them under the widget that m_rows lays out.
    row->setParent(this);
    m_rows->addWidget(row);
}

// The rows come back in the order they were added. The scroll area was created before the totals,
// so its lines come first; the invoice line is not an amountRow() and is not included.
QList<QPair<QString, QString>> ReservationFolio::lines() const
{
    QList<QPair<QString, QString>> found;
    for (const QWidget* row : findChildren<QWidget*>(QStringLiteral("folioRow"))) {
        const auto* label = row->findChild<ElidedLabel*>(labelName);
        const auto* amount = row->findChild<QLabel*>(amountName);
        if (label && amount)
            found.append({ label->text(), amount->text() });
    }
    return found;
}
