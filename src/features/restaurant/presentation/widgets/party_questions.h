#pragma once

// The questions a screen asks before a write the rules accept but a person confirms first (the
// service says which: RestaurantService::bookingQuestions and partyQuestions).

#include <QStringList>

class QWidget;

// Asks each question in turn over `place`, « Confirmer » or « Annuler »: true when every one is
// answered yes (or there is none); false at the first one declined, or when `place` went away
// meanwhile. The caller writes only on true.
bool confirmEach(QWidget* place, const QStringList& questions);
