#pragma once

// One deposit with its pieces, rebuilt from the watched deposit whenever it, its pieces or its
// sale change: the steps of each piece, "Tout est prêt", the handover against the balance, the
// cancellation, and the receipt and the tags. The dialog writes nothing itself: every change goes
// through LaundryService inside runGuarded. A control that needs a right the session lacks is
// left out; a closed deposit offers only "Étiquettes", "Reçu" and "Fermer".

#include "features/laundry/domain/laundry_values.h"

#include "shared/widgets/detail_dialog.h"

#include <QList>
#include <QString>

#include <optional>

class AppContext;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;

class LaundryOrderDetailDialog final : public DetailDialog
{
    Q_OBJECT

public:
    LaundryOrderDetailDialog(AppContext& context, const QString& orderId, QWidget* parent);

    // The deposit on view; none while it is read or when no deposit of the shop has that id.
    const std::optional<LaundryOrderView>& view() const { return m_view; }
    QPushButton* labelsButton() const { return m_labels; }
    QPushButton* receiptButton() const { return m_receipt; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* allReadyButton() const { return m_allReady; }
    QPushButton* deliverButton() const { return m_deliver; }
    QPushButton* closeButton() const { return m_close; }
    // The step drop-downs of the pieces, in piece order (empty when steps are shown as chips).
    const QList<QComboBox*>& stepBoxes() const { return m_stepBoxes; }
    // texts(): the title, then the texts shown above the pieces and in the summary row, in order.

    // The handover: asks the payment of a balance, the "Mettre en compte" confirmation of a rest
    // and the collector's name, then hands the deposit back. With a balance the rest is asked
    // over the payment dialog, still open: a refusal, or a question declined, goes back to it
    // with the amounts typed.
    void deliverDeposit();
    void cancelDeposit();

private:
    void rebuild();
    void showFacts(const LaundryOrderView& view, QVBoxLayout* layout);
    void showPieces(const LaundryOrderView& view, bool open, QVBoxLayout* layout);
    void showSummary(const LaundryOrderView& view, QVBoxLayout* layout);

    AppContext& m_context;
    QString m_orderId;
    WatchedQuery* m_query = nullptr;
    std::optional<LaundryOrderView> m_view;
    QList<QComboBox*> m_stepBoxes;
    QPushButton* m_labels = nullptr;
    QPushButton* m_receipt = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_allReady = nullptr;
    QPushButton* m_deliver = nullptr;
    QPushButton* m_close = nullptr;
};
