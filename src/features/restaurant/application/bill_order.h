#pragma once

// The bill of one order, from the split dialog to the sale detail:
//   1. the in-house guests are read when the session may charge rooms ("restaurant.create");
//   2. SplitDialog: the lines to settle and how; nothing chosen ends the flow;
//   3. a choice of every billable line settles "every line billable now" (no ids), else the
//      chosen ids;
//   4. one payment (PaymentDialog, "Encaisser") or equal shares (EqualSharesDialog), then
//      RestaurantService::bill run from that dialog while it is open (a refusal shows over it
//      and keeps what was typed; done closes it); when the whole order was billed the floor "/restaurant" is
//      asked for; the sale detail then opens over the main window and prints as the print
//      settings say;
//   5. or a guest from the list, then RestaurantService::chargeToRoom with the notice
//      "Addition portée sur la chambre {a}."; the floor when the whole order was charged.
// Every other refusal shows as an error notice on `screen` (runGuarded); nothing is written. After
// every dialog the flow stops when `screen` is gone or hidden.

#include "features/restaurant/domain/restaurant_models.h"

class AppContext;
class QWidget;

void billOrder(QWidget* screen, AppContext& context, const OrderDetail& detail);
