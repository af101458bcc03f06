#pragma once

// The counter's search list: one tile per medicine, painted (no widget per row).
//
//   - title: the name in bold on one line, cut with an ellipsis, followed by the "Ordonnance"
//     chip when the record requires a prescription;
//   - subtitle: the record's DCI · dosage · form and, for a stocked product, "Stock : n" (what can be
//     delivered: recalled, blocked and expired lots left out), joined
//     by "  ·  "; in red when a stocked product has 0 or less, else in the secondary colour;
//   - at the end: the next expiry's chip, the equivalents button (a record with a DCI) and the
//     price in bold.

#include "features/pharmacy/domain/pharmacy_models.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

class MedicineListModel final : public QAbstractListModel
{
    Q_OBJECT

public:
    // `priceText` formats a product's shown price.
    MedicineListModel(std::function<QString(const Product&)> priceText, QObject* parent);

    void setRows(std::vector<MedicineRow> rows, QString today);
    const std::vector<MedicineRow>& rows() const { return m_rows; }
    const QString& today() const { return m_today; }
    QString priceOf(const MedicineRow& row) const { return m_priceText(row.product); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::function<QString(const Product&)> m_priceText;
    std::vector<MedicineRow> m_rows;
    QString m_today;
};

class MedicineTileDelegate final : public QStyledItemDelegate
{
public:
    explicit MedicineTileDelegate(const MedicineListModel& model, QObject* parent);

    // The subtitle of a tile as shown (translated).
    static QString subtitleOf(const MedicineRow& row);
    static bool subtitleAlarming(const MedicineRow& row);
    static bool offersEquivalents(const MedicineRow& row);
    // Where a tile in `box` shows its equivalents button.
    static QRect equivalentsRect(const QRect& box, const QFontMetrics& metrics, const QString& price);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // "Génériques et équivalents (même DCI)" over the equivalents button.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    const MedicineListModel& m_model;
};
