/*
 * Keeps the payment methods in one fixed table and finds an entry by its code by walking that same
 * table, so the list and the lookup cannot disagree.
 */
#include "features/onboarding/domain/payment_method_choices.h"

const std::vector<PaymentMethodChoice>& paymentMethodChoices()
{
    static const std::vector<PaymentMethodChoice> choices = {
        { QStringLiteral("cash"), QStringLiteral("Espèces"), true },
        { QStringLiteral("mobile_money"), QStringLiteral("Mobile Money"), false },
        { QStringLiteral("card"), QStringLiteral("Carte bancaire"), false },
        { QStringLiteral("transfer"), QStringLiteral("Virement"), false },
        { QStringLiteral("cheque"), QStringLiteral("Chèque"), false },
    };
    return choices;
}

std::optional<PaymentMethodChoice> paymentMethodChoice(const QString& code)
{
    // The match is exact, case included: "cash" is found, "Cash" is not.
    for (const PaymentMethodChoice& choice : paymentMethodChoices()) {
        if (choice.code == code)
            return choice;
    }
    return std::nullopt;
}
