#pragma once

// A report as the report builders hand it over: a title, a subtitle (as a rule the period label),
// the organisation's currency, the moment of building and tables of typed cells. The exporters
// render it as PDF, XLSX or CSV; this file says how each cell reads as text and as a number.

#include "core/utils/money.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

enum class CellKind {
    text, // the text is shown
    money, // minor units of the document's currency
    quantity, // thousandths
    integer, // a count
    permille, // tenths of a per cent (125 is 12.5 %); may be absent (no base to compare with)
};

// An exact decimal number: scaled / 10^decimals.
struct CellNumber {
    qint64 scaled = 0;
    int decimals = 0;

    // True when the number has no fraction.
    bool isWhole() const;
    // The whole value (the fraction dropped).
    qint64 whole() const;
    double toDouble() const;
    // The shortest decimal text with "." as separator: "1234.56", "1.5", "2", "0.125", "-3".
    QString text() const;
};

struct Cell {
    std::optional<QString> text;
    std::optional<qint64> value;
    CellKind kind = CellKind::text;
    // For a per-mille cell: a plus sign in front of positive values.
    bool showSign = false;

    static Cell ofText(const QString& text) { return { text, std::nullopt, CellKind::text, false }; }
    static Cell ofMoney(qint64 minor) { return { std::nullopt, minor, CellKind::money, false }; }
    static Cell ofQuantity(qint64 thousandths) { return { std::nullopt, thousandths, CellKind::quantity, false }; }
    static Cell ofInteger(std::optional<qint64> count) { return { std::nullopt, count, CellKind::integer, false }; }
    static Cell ofPermille(std::optional<qint64> tenthsOfPercent, bool showSign = false)
    {
        return { std::nullopt, tenthsOfPercent, CellKind::permille, showSign };
    }

    // The text shown in the PDF and measured for XLSX column widths: money through
    // Currency::format (French), quantities through Qty::format, counts with digit grouping and
    // per-mille values with one decimal and " %", both in the interface language's locale
    // ("—" for an absent per-mille). A text cell without text or a money or quantity cell without
    // value is a builder's mistake: std::logic_error.
    QString display(const Currency& currency) const;

    // The number written to XLSX and CSV: money in whole currency units, quantities in units,
    // counts as they are, per-mille values as a fraction (125 gives 0.125). Nothing for text
    // cells and absent values. Throws like display.
    std::optional<CellNumber> number(const Currency& currency) const;
};

struct ReportTable {
    QString title;
    QStringList columns;
    QList<QList<Cell>> rows; // one cell per column
    std::optional<QList<Cell>> totalRow; // shown after the rows, in bold
};

struct ReportDocument {
    QString title;
    QString subtitle;
    Currency currency;
    QDateTime generatedAt;
    QList<ReportTable> tables;
};
