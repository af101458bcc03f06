#pragma once

// "Réservations" ("/hotel/reservations"): the establishment's reservations by arrival day, then
// room number, in a table over the watched list, narrowed by a search (customer, phone,
// reservation number, room) and a status chip ("En cours et à venir" at first). Each change of
// text or chip watches the list again, read a page at a time as the table scrolls; a row opens
// its reservation.

#include <QList>
#include <QStringList>
#include <QWidget>

#include <vector>

class AppContext;
class ListTable;
class QPushButton;
class QTableView;
class SearchField;
struct ReservationView;
template <typename Row>
class WatchedTableModel;

// The status filter keys in the order shown, with their chip labels (French); the statuses of a
// key are reservationStatusesFor's.
struct ReservationFilter {
    QString key;
    QString label;
};
const std::vector<ReservationFilter>& reservationFilters();

class ReservationsPage final : public QWidget
{
    Q_OBJECT

public:
    // The lines read at a time as the table scrolls.
    static constexpr int pageRows = 100;

    explicit ReservationsPage(AppContext& context, QWidget* parent = nullptr);

    SearchField* searchField() const { return m_search; }
    QList<QPushButton*> filterChips() const { return m_chips; }
    // Null without "hotel.create".
    QPushButton* newButton() const { return m_new; }
    const QString& filter() const { return m_filter; }
    QTableView* table() const;
    ListTable* list() const { return m_list; }
    // The lines read so far (the first pages of the list).
    std::vector<ReservationView> rows() const;
    // The rows as shown, cells joined by " | ".
    QStringList rowTexts() const;

    void chooseFilter(const QString& key);
    void openRow(int row);

signals:
    void newReservationRequested();

private:
    void watch();
    void fitColumns();

    AppContext& m_context;
    QString m_filter = QStringLiteral("active");
    SearchField* m_search = nullptr;
    QList<QPushButton*> m_chips;
    QPushButton* m_new = nullptr;
    ListTable* m_list = nullptr;
    WatchedTableModel<ReservationView>* m_model = nullptr;
};
