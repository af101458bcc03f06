#pragma once

// What the retail counter gives the till through its hooks: the till counter (held tickets, the
// favourites, the customer return from F8) over RetailService and the retail dialogs, and the
// "Retour client" action of the sale detail dialog. The retail module's contribution: added once
// per application to the container's TillHooks.

class AppContext;

void addRetailTillHooks(AppContext& context);
