/*
 * Turns equivalents already found by the caller into a pick list and keeps the picked one for the
 * caller to read. The constructor adds one list item per entry in vector order, so a list row is
 * also an index into m_equivalents. Clicks and keyboard activation both go through choose(), which
 * stores the entry and accepts; the close button rejects and leaves the choice empty.
 */
#include "features/pharmacy/presentation/widgets/equivalents_dialog.h"

#include "features/pharmacy/domain/expiry_rule.h"

#include "core/i18n/translation.h"
#include "core/utils/quantity.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// priceText is called only while the rows are built and is not stored. The body must read
// m_equivalents, because the parameter has been moved from.
EquivalentsDialog::EquivalentsDialog(const PharmacyProduct& source, std::vector<Equivalent> equivalents,
                                     const std::function<QString(const Product&)>& priceText, QWidget* parent)
    : StandardDialog(titleFor(source), parent)
    , m_equivalents(std::move(equivalents))
{
    setObjectName(QStringLiteral("equivalentsDialog"));
    setMinimumWidth(440);
    if (m_equivalents.empty()) {
        auto* none = new QLabel(::tr(QStringLiteral("Aucun autre produit de même DCI et même dosage.")), this);
        none->setObjectName(QStringLiteral("noneLabel"));
        body()->addWidget(none);
    } else {
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("equivalentsList"));
        for (const Equivalent& equivalent : m_equivalents) {
            auto* row = new QWidget(m_list);
            auto* name = new QLabel(equivalent.product.name, row);
            auto* stock = new QLabel(::tr(QStringLiteral("Stock : {a}"), { { QStringLiteral("a"), Qty::format(equivalent.stock) } }),
                                     row);
            stock->setObjectName(QStringLiteral("stockLabel"));
            if (equivalent.stock <= 0)
                stock->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(attentionRed).name()));
            else
                stock->setProperty("role", "secondary");
            auto* price = new QLabel(priceText(equivalent.product), row);
            QFont strong = price->font();
            strong.setBold(true);
            price->setFont(strong);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(name);
            texts->addWidget(stock);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(8, 6, 8, 6);
            line->addLayout(texts, 1);
            line->addWidget(price);
            auto* item = new QListWidgetItem(m_list);
            // A list item does not take its height from the widget set on it, so the hint is
            // copied once the row's layout is filled.
            item->setSizeHint(row->sizeHint());
            m_list->setItemWidget(item, row);
        }
        // 64 pixels a row plus 8, capped at 360: 2 entries ask for 136, while 6 would ask for 392
        // and get 360.
        m_list->setMinimumHeight(std::min<int>(360, 64 * static_cast<int>(m_equivalents.size()) + 8));
        body()->addWidget(m_list);
        connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
        connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { choose(m_list->row(item)); });
    }
    QPushButton* close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

QString EquivalentsDialog::titleFor(const PharmacyProduct& source)
{
    // The space belongs to the dosage, so a missing or empty one leaves no trailing blank after
    // the DCI.
    const QString dosage = source.dosage && !source.dosage->isEmpty() ? QStringLiteral(" ") + *source.dosage : QString();
    return ::tr(QStringLiteral("Équivalents — {a}{b}"),
                { { QStringLiteral("a"), source.dci.value_or(QString()) }, { QStringLiteral("b"), dosage } });
}

void EquivalentsDialog::choose(int row)
{
    // Out-of-range rows, such as the -1 the list gives for an unknown item, are ignored and the
    // dialog stays open.
    if (row < 0 || row >= static_cast<int>(m_equivalents.size()))
        return;
    m_chosen = m_equivalents[row];
    accept();
}
