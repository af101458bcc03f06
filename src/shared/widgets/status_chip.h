#pragma once

// A coloured label: the label (French, translated here) in small semi-bold type of the chip's
// colour on a rounded, lightly tinted background of the same colour.

#include <QColor>
#include <QFont>
#include <QWidget>

class QPainter;

class StatusChip final : public QWidget
{
    Q_OBJECT

public:
    StatusChip(const QString& label, QColor color, QWidget* parent = nullptr);

    // The label as shown (translated).
    const QString& text() const { return m_text; }
    const QColor& color() const { return m_color; }
    // The colour of the label: the chip's colour, deepened when it is too light to read.
    QColor textColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

// The French label and colour of a sale status: "draft" "Brouillon" grey, "validated" "À crédit"
// deep orange (a sale not yet paid), "partially_paid" "Partiel" amber, "paid" "Payée" green,
// "cancelled" "Annulée" red, "refunded" "Remboursée" purple; any other code is its own label, grey.
// The chip's look without a widget, for views that paint their rows: the size of a chip showing
// `text` (as shown) in a widget whose font is `base`, and the chip painted in `box`.
QSize statusChipSize(const QFont& base, const QString& text);
void paintStatusChip(QPainter& painter, const QRect& box, const QString& text, const QColor& color, const QFont& base);
// The colour of a chip's label: `color`, deepened when it is too light to read on its tint.
QColor statusChipTextColor(const QColor& color);

struct SaleStatusLook {
    QString label;
    QColor color;
};
SaleStatusLook saleStatusLook(const QString& statusCode);

StatusChip* saleStatusChip(const QString& statusCode, QWidget* parent = nullptr);
