#pragma once

// A hotel's year added to a copy of the shared benchmark database: `rooms` rooms on ten floors
// (numbers "101" …, types Standard, Double and Suite), 5,000 guests, and the reservations of the
// last year and the next two months, one after the other in every room but the last three (about
// 127 per room, so about 25,000 for 200 rooms). Past reservations are checked out (most, with
// their stay, two billed charges and, one in three, an applied deposit), cancelled (a refunded
// deposit) or no-shows; the ones under way today are in house (their stay, two open charges, a
// held deposit one in three); later ones are confirmed. One stay in a hundred changed room once.
// Three seasons of every type: one months ago, one during the showcase stay, one ahead.
//
// The last three rooms hold one showcase stay: 14 nights from ten days ago, two room moves, 30
// open charges and two held deposits. Written with bound statements in one transaction, queued
// for nothing (as on a computer that has synchronised).

#include "core/database/app_database.h"
#include "core/security/app_session.h"

#include <QString>

#include <vector>

struct HotelBenchData {
    std::vector<QString> roomIds;      // by room number
    std::vector<QString> customerIds;
    int reservations = 0;              // every reservation written, the showcase included
    QString minibarId;                 // a service product charged to the stays
    QString cardMethodId;
    QString showcaseReservationId;     // in house, 14 nights, two moves, 30 charges, two deposits
};

// Adds the hotel to `database` for the session's shop.
HotelBenchData seedHotel(AppDatabase& database, const AppSession& session, int rooms = 200);

// The session with every hotel right added, with selling and cash rights.
AppSession hotelSession(const AppSession& session);
