#pragma once

// What the hotel adds to the shop's till: its nights and its tourist tax are not offered there.

class AppContext;

void addHotelTillHooks(AppContext& context);
