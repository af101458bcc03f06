#pragma once

// Which products each selling list offers. A product is of one kind, read from what its row and
// the records of the trades that made it say:
//   - a stay: a service the hotel made for its nights (reference "NUIT-…") or its tourist tax
//     (reference "TAXE-SEJOUR");
//   - a salon service: a service the salon keeps a live service record for;
//   - another service: any other product of type "service" (a laundry article, a contract's or a
//     workshop's prestation, a service made in the catalogue);
//   - a medicine: a product the pharmacy keeps a live record for;
//   - a dish: a product of type "composite" (given a recipe);
//   - goods: any other product.
//
// Each trade's list offers only what that trade sells:
//
//   list               goods  medicine  dish  stay  salon  service
//   shop till            x       x       x
//   table menu           x               x
//   room charge          x               x                   x
//   service lines                                            x
//   workshop lines       x                                   x
//   laundry articles                                         x
//   purchase lines       x       x
//
// A stay is only ever billed by the hotel's own stay; a salon service by its appointment; a
// medicine is handed over at a counter, where its prescription is asked for. The service lists
// cannot tell a laundry article from a contract's prestation: both are plain services.

#include <QString>

enum class ProductKind { goods, medicine, dish, stay, salonService, service };

enum class ProductList { shopTill, tableMenu, roomCharge, serviceLines, workshopLines, laundryArticles, purchaseLines };

// True when `list` offers the products of `kind`.
bool listOffers(ProductList list, ProductKind kind);

// The kind's name in the statements that read it ("goods", "medicine"…).
QString productKindName(ProductKind kind);
