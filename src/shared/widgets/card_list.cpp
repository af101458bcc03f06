/*
 * Nests a card in a content widget inside a scroll area and hands back pointers that Qt's parent
 * chain owns, so the receiver deletes none of them.
 */
#include "shared/widgets/card_list.h"

#include <QFrame>
#include <QScrollArea>
#include <QString>
#include <QVBoxLayout>

CardList makeCardList(const QString& cardName, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame(content);
    card->setObjectName(cardName);
    card->setProperty("role", "card");
    auto* rows = new QVBoxLayout(card);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    contentLayout->addWidget(card);
    // The stretch takes the height left over; without it a card of few rows would grow to fill the
    // viewport.
    contentLayout->addStretch(1);
    scroll->setWidget(content);
    return { scroll, card, rows };
}
