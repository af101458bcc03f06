#pragma once

// The settings card of the shops: the shops the signed-in user may work in, the creation of a
// new shop, the switch of this computer to another shop, and the ways to the shop comparison
// and to the transfers between shops.
//
// The list is the user's accessible shops (EstablishmentService::accessible), read again when
// the card is built, after a creation or a switch, and whenever the session changes. A list
// that cannot be read shows no shop and none of the buttons that need several shops.

#include "core/database/generated/organization_tables.h"

#include <QFrame>

#include <vector>

class AppContext;
class QPushButton;
class QVBoxLayout;

class EstablishmentsCard final : public QFrame
{
    Q_OBJECT

public:
    // `context` is borrowed and must outlive the card; a session must be open.
    explicit EstablishmentsCard(AppContext& context, QWidget* parent = nullptr);

    // The shops listed, by code.
    const std::vector<Establishment>& shops() const { return m_shops; }

    // Reads the list again and rebuilds the rows.
    void refresh();
    // "Nouvelle boutique": asks for the shop's details, then creates it (errors as notices).
    void createShop();
    // "Travailler ici": asks for confirmation, then moves this computer to `shop`.
    void switchTo(const Establishment& shop);
    // "Comparer les boutiques".
    void openComparison();

signals:
    // A location the application's router should open ("/inventory/shops").
    void routeRequested(const QString& path);

private:
    QWidget* shopRow(const Establishment& shop, bool current, QWidget* parent);

    AppContext& m_context;
    std::vector<Establishment> m_shops;
    QPushButton* m_newShop;
    QWidget* m_rows;
    QVBoxLayout* m_rowsLayout;
    QWidget* m_actions;
    QPushButton* m_compare;
    QPushButton* m_transfers;
};
