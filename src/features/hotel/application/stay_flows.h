#pragma once

// The flows the reservation screen starts on one reservation, each from its folio as the screen
// shows it. Each asks what it needs through its dialogs and runs one HotelService operation under
// runGuarded. The deposit, the cancellation and the move run it from their last dialog while it is
// still open: a refusal shows as an error notice over that dialog, which stays open with what was
// typed, and nothing is written; success closes it and shows the success notice on `screen`. The
// check-out runs from its payment dialog the same way; a check-out without a payment (the bill
// covered) shows its refusal on `screen`. After every dialog a flow stops when `screen` is gone or
// hidden.
//
//   addDepositFlow: the active payment methods (none: nothing opens), DepositDialog ("Acompte"
//     in house, else "Arrhes"), then HotelService::addDeposit with the amount typed (0 when it
//     does not read) and the notice "{a} de {b} encaissé(es).".
//   checkOutFlow: a balance of 0 or less asks to confirm the departure (the surplus paid back,
//     or the bill fully covered); a balance above 0 opens PaymentDialog for it, with the
//     customer, on "Valider le départ"; then HotelService::checkOut and the sale's detail over
//     the main window, printing as after any checkout.
//   cancelFlow: CancelReservationDialog (the reason, and the deposit choice when deposits are
//     held), then HotelService::cancelReservation with "Non-présentation enregistrée." or
//     "Réservation annulée.".
//   moveRoomFlow: the free rooms from the arrival day to the end of the period (the current
//     room left out), RoomChoiceDialog, MoveRateDialog, then HotelService::moveRoom with
//     "Client déplacé en chambre {a}."; "Tarif négocié" with a rate that does not read shows
//     "Saisissez le tarif négocié." over the rate dialog, which stays open, and sends nothing.

#include "features/hotel/domain/hotel_models.h"

class AppContext;
class QWidget;

void addDepositFlow(QWidget* screen, AppContext& context, const StayFolio& folio);
void checkOutFlow(QWidget* screen, AppContext& context, const StayFolio& folio);
void cancelFlow(QWidget* screen, AppContext& context, const StayFolio& folio, bool noShow);
void moveRoomFlow(QWidget* screen, AppContext& context, const StayFolio& folio);
