#pragma once

// The "Note du séjour" card of the reservation screen: the nights by segment, the tourist tax,
// the charges (cancelled ones struck through at half opacity, with their reason), the deposits,
// then the totals: the stay's total, the held deposits, and what is left to pay ("RESTE À
// PAYER") or was overpaid ("TROP-PERÇU") before billing, or the invoice with its status chip
// once billed. The buttons it shows follow the status and the session's rights; what they do
// is the caller's.

#include "features/hotel/domain/hotel_models.h"

#include <QFrame>
#include <QIcon>
#include <QMap>

#include <functional>

struct AppSession;
class QFont;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

struct FolioActions {
    std::function<void()> addDeposit;
    std::function<void()> addCharge;
    std::function<void(const HotelCharge&)> cancelCharge;
    std::function<void()> showInvoice;
};

class ReservationFolio final : public QFrame
{
    Q_OBJECT

public:
    ReservationFolio(const StayFolio& folio, const AppSession* session, FolioActions actions, QWidget* parent = nullptr);

    // One line of the folio: the label taking the free width (cut with an ellipsis), the amount
    // on the right (bold unless `amountStyle` is given), and a fixed slot for `trailing` so that
    // amounts stay aligned with or without one.
    static QWidget* amountRow(const QString& label, const QString& amount, const QIcon* icon = nullptr,
                              const QString& amountStyle = {}, QWidget* trailing = nullptr, QWidget* parent = nullptr);

    // Null when not offered.
    QPushButton* depositButton() const { return m_deposit; }
    QPushButton* chargeButton() const { return m_charge; }
    QPushButton* invoiceButton() const { return m_invoice; }
    // The label and amount texts of every line, in order, as shown.
    QList<QPair<QString, QString>> lines() const;
    // The cancel buttons of the open charges, by charge id.
    QMap<QString, QToolButton*> cancelButtons() const { return m_cancelButtons; }

private:
    void add(QWidget* row);

    QVBoxLayout* m_rows;
    QPushButton* m_deposit = nullptr;
    QPushButton* m_charge = nullptr;
    QPushButton* m_invoice = nullptr;
    QMap<QString, QToolButton*> m_cancelButtons;
};
