#pragma once

// What the customers area gives the till through its hooks: the choice of the sale's customer
// (F4, "Changer (F4)") with the customer picker. Added once per application to the container's
// TillHooks by the customers module.

class AppContext;

void addCustomerTillHooks(AppContext& context);
