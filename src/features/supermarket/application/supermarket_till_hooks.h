#pragma once

// What the supermarket gives the till through the sales area's hooks, each acting only while
// the establishment's "supermarket" module is on: the best running promotion of each cart line
// (a CartPricer) and the reading of variable-weight labels (a ScanResolver).

class AppContext;

void addSupermarketTillHooks(AppContext& context);
