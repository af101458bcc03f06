#pragma once

// Small pieces the front-desk screens share.

#include <QString>

class QLayout;
class QPushButton;
class QWidget;

struct AppSession;

// The filled "Nouvelle réservation" button of a page, or null when `session` may not book
// ("hotel.create").
QPushButton* newReservationButton(const AppSession* session, QWidget* parent);

// Takes every item out of `layout`, hiding its widgets and deleting them later (a list redrawn
// from the database).
void clearLines(QLayout* layout);
