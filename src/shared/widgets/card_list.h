#pragma once

// The list of a list screen: a card, as tall as its rows, at the top of a frameless vertical
// scroll area. Rows go into `rows()`, one under the other with no gap (each row draws its own
// divider).

class QFrame;
class QScrollArea;
class QVBoxLayout;
class QWidget;
class QString;

struct CardList {
    QScrollArea* scroll;
    QFrame* card;
    QVBoxLayout* rows;
};

// Builds the scroll area (a child of `parent`) and its card, named `cardName`.
CardList makeCardList(const QString& cardName, QWidget* parent);
