#pragma once

// The transfers between the shops of the organisation: the history of what the session's shop
// sent or is to receive, the sending of goods to another shop through its dialog, and the receipt
// of an incoming transfer.
//
// The history is read in the background when the screen opens and again after each successful
// sending or receipt; it is not watched, so transfers brought meanwhile by synchronisation show
// at the next reading. Every refusal comes from ShopTransferService and shows as an error notice
// (runGuarded); the screen's only own message is the notice about a missing second shop.

#include "features/establishments/shop_transfer_service.h"

#include "core/database/generated/organization_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QHash>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class PageScaffold;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QVBoxLayout;
class TransferLinesModel;

// Chooses the receiving shop and the quantities to send. Offers the stock rows it is given, in
// their order, in a table whose quantity column is edited in place (TransferLinesModel: no widget
// per product, however many are in stock); a typed quantity is read as a quantity and sent as
// typed, above the row's stock too, and zero, less or an unreadable text removes the product. It
// never checks the stock: the service refuses a quantity the default warehouse cannot give, with
// its sentence over the dialog. The rows may come after it opened (setStock), read meanwhile on
// a worker: it says « Chargement… » until they do.
//
// By keyboard: it opens in the search; Down there opens the quantity of the first line shown,
// Down and Up in a quantity move to the next or previous line's, and Enter in a quantity sends
// (the dialog's main button), so that a transfer is typed without the mouse.
class SendTransferDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `shops` are the possible receiving shops, at least one; the first is preselected.
    SendTransferDialog(std::vector<Establishment> shops, std::vector<StockRow> stock, QWidget* parent = nullptr);
    ~SendTransferDialog() override;

    const QString& destination() const { return m_to; }
    // Product id → quantity in thousandths, only above zero.
    const TransferQuantities& quantities() const;
    // Offers `stock` (read once the dialog opened) in place of what it offered.
    void setStock(std::vector<StockRow> stock);
    // Says the stock is still being read (the counter reads « Chargement… » and sending waits).
    void setLoading();

    QComboBox* destinationField() const { return m_destination; }
    QLineEdit* searchField() const { return m_search; }
    QTableView* view() const { return m_view; }
    // Opens the quantity editor of a listed product, scrolled into view, and returns it: it lasts
    // until the editing ends (another line edited, the focus gone). Null when the product is not
    // offered or hidden by the search.
    QLineEdit* quantityField(const QString& productId);
    // The quantity's text as typed for the product; "" when none.
    QString quantityText(const QString& productId) const;
    // Whether the product's row is shown under the current search.
    bool isListed(const QString& productId) const;
    QLabel* counter() const { return m_counter; }
    QPushButton* sendButton() const { return m_send; }

protected:
    // The keys of the search and of the quantities (see above).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applySearch(const QString& text);
    void updateCounter();
    // The product's line in the view; invalid when not offered or hidden.
    QModelIndex viewIndexOf(const QString& productId, int column) const;

    std::vector<Establishment> m_shops;
    QString m_to;
    QComboBox* m_destination;
    QLineEdit* m_search;
    QLabel* m_counter;
    QPushButton* m_send;
    TransferLinesModel* m_lines;
    QSortFilterProxyModel* m_shown;
    QTableView* m_view;
    bool m_loading = false;
};

class ShopTransfersPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ShopTransfersPage(AppContext& context, QWidget* parent = nullptr);

    // Starts reading the history of the session's shop again and redraws when it arrives.
    void reload();
    // Gathers the other shops and the stock, opens the send dialog and sends its result.
    void startSending();

    // "Envoyer"; null without "inventory.create".
    QPushButton* sendButton() const { return m_sendButton; }
    QPushButton* stockButton() const { return m_stockButton; }
    bool isLoading() const { return m_loading; }
    // The transfers shown, newest first.
    const std::vector<ShopTransfer>& transfers() const { return m_transfers; }
    // The receive button of a listed transfer; null when it has none.
    QPushButton* receiveButton(const QString& transferId) const { return m_receiveButtons.value(transferId, nullptr); }
    // The failure of the last reading, shown in place of the list, or "".
    QString failureMessage() const;

signals:
    // A location the application's router should open ("/inventory").
    void routeRequested(const QString& location);

private:
    void showTransfers();
    void showFailure(const QString& text);
    void clearBody();
    QWidget* rowWidget(const ShopTransfer& transfer, QWidget* parent);
    void receive(const QString& transferId);

    AppContext& m_context;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_stockButton = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    QLabel* m_failure = nullptr;
    bool m_loading = false;
    int m_generation = 0;
    bool m_canCreate = false;
    QString m_shopId;
    std::vector<ShopTransfer> m_transfers;
    QHash<QString, QPushButton*> m_receiveButtons;
};

// The subtitle of a history row: "dd/MM/yyyy HH:mm · " and the lines, each "name × quantity",
// joined by ", ".
QString transferDetailsLine(const ShopTransfer& transfer);
