#pragma once

// Which products each selling list offers. A product is of one kind, read from what its row and
// the records of the trades that made it say:
//   - an article: any product that is not a service (goods, a medicine, a dish with a recipe),
//     whatever its reference;
//   - a night: a service of reference "NUIT-…", as the hotel makes and finds it for its nights;
//   - the tourist tax: the service of reference "TAXE-SEJOUR", the hotel's likewise;
//   - a salon service: a service the salon keeps a live service record for;
//   - another service: any other product of type "service" (a laundry article, a contract's or a
//     workshop's prestation, a delivery or a corkage made in the catalogue).
//
// A list leaves out only what another flow alone bills and the data names for sure:
//
//   list               article  service  salon  night  tourist tax
//   shop till             x        x       x
//   table menu            x        x       x
//   room charge           x        x       x              x
//   service lines                  x       x      x       x
//   workshop lines        x        x       x      x       x
//   laundry articles               x       x      x       x
//   purchase lines        x
//
// The hotel's nights and tourist tax are billed by its stays (the room charge still adds the tax
// by hand, and leaves out whatever is coded "NUIT-…", goods of such a reference as well); nothing
// is bought from a supplier but what is not a service. A medicine is offered wherever an article
// is: its prescription is asked for where it is added. The quotes, the contracts and the laundry
// offer every service of the establishment: a salon's service may be quoted, a stay too.

#include <QString>

enum class ProductKind { article, service, salonService, night, touristTax };

enum class ProductList { shopTill, tableMenu, roomCharge, serviceLines, workshopLines, laundryArticles, purchaseLines };

// True when `list` offers the products of `kind`.
bool listOffers(ProductList list, ProductKind kind);

// The kind's name in the statements that read it ("article", "night"…).
QString productKindName(ProductKind kind);
