#pragma once

// The chip of a purchase status, the same on every purchase screen: "ordered" "Commandé" blue
// grey, "partially_received" "Reçu partiellement" dark amber, "received" "Reçu" green,
// "cancelled" "Annulé" red; any other code is its own label, red.

#include <QColor>
#include <QString>

class QWidget;
class StatusChip;

struct PurchaseStatusLook {
    QString label;  // French; the chip translates it
    QColor color;
};

PurchaseStatusLook purchaseStatusLook(const QString& status);
StatusChip* purchaseStatusChip(const QString& status, QWidget* parent = nullptr);
