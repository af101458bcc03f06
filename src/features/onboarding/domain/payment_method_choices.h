#pragma once

// The payment methods an establishment may accept, offered by the first-run wizard and written
// by the set-up for the codes chosen.

#include <QString>

#include <optional>
#include <vector>

struct PaymentMethodChoice {
    QString code;      // stored in `payment_methods.code`
    QString name;      // French display name, through tr when shown or stored
    bool affectsCash;  // a payment this way moves the cash drawer

    bool operator==(const PaymentMethodChoice&) const = default;
};

// cash ("Espèces", moves cash), mobile_money, card, transfer, cheque, in this order.
const std::vector<PaymentMethodChoice>& paymentMethodChoices();

// The choice of that code, or none for a code outside the list.
std::optional<PaymentMethodChoice> paymentMethodChoice(const QString& code);
