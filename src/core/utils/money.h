#pragma once

// Money is stored everywhere as a signed 64-bit count of the currency's minor units (francs CFA for
// XAF and XOF, cents for the others); prices include tax. These helpers turn that count into text
// for people and read back what they type. All arithmetic is on integers: going through a double
// would lose digits above 2^53.

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

struct Currency {
    QString code;   // ISO 4217 code, as stored in the organisation's currency code
    QString symbol; // written with formatted amounts
    int decimals;   // minor-unit digits: an amount is the value times 10^decimals (0 or more)

    // The known currency with exactly this code (case-sensitive); any other code gives a currency
    // whose code and symbol are that code, with 2 decimals.
    static Currency of(const QString& code);

    // XAF, XOF, EUR, USD, NGN, GHS, in this order.
    static const QList<Currency>& known();

    // "fr_FR": "1 234,56 €" (U+202F between groups, U+00A0 before the symbol, leading "-" when
    // negative). "en_US": "$1,234.56", "-$1,234.56". Any other locale name is written the French
    // way, which is what every document uses whatever the interface language.
    QString format(qint64 amountMinor, const QString& locale = QStringLiteral("fr_FR")) const;

    // Reads a typed amount: white space anywhere is ignored (no-break spaces included), a comma
    // counts as a decimal point, at most `decimals` fraction digits. Absent when the text is
    // refused, including when its value is past Bounds::maxAmount (input_bounds.h).
    std::optional<qint64> parse(const QString& text) const;

    bool operator==(const Currency&) const = default;
};

// a / b rounded to the nearest integer, halves away from zero: (5, 2) is 3, (-5, 2) is -3. Exact for
// every a. b must be positive; otherwise std::domain_error.
qint64 divRoundHalfUp(qint64 a, qint64 b);

// The value of a quantity in thousandths at a price per whole unit: quantity × price ÷ 1000,
// halves away from zero, formed in 128 bits. A value that does not fit in 64 bits is refused with
// "Montant invalide." (ValidationException).
qint64 lineValue(qint64 quantity, qint64 unitPrice);
