#pragma once

// Small pieces the front-desk screens share.

#include <QString>

class QPushButton;
class QWidget;

struct AppSession;

// The filled "Nouvelle réservation" button of a page, or null when `session` may not book
// ("hotel.create").
QPushButton* newReservationButton(const AppSession* session, QWidget* parent);
