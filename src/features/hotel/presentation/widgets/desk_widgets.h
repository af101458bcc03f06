#pragma once

// Small pieces the front-desk screens share.

#include <QString>
#include <QStringList>

class QLayout;
class QPushButton;
class QWidget;

struct AppSession;

// The filled "Nouvelle réservation" button of a page, or null when `session` may not book
// ("hotel.create").
QPushButton* newReservationButton(const AppSession* session, QWidget* parent);

// The texts of the lines shown in `lines`, in order: a line's labels named `labels` joined by
// " | ", a lone label its own text, an empty state its message.
QStringList shownLineTexts(const QLayout* lines, const QStringList& labels);
