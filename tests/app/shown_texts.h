#pragma once

// What a window shows a reader, as texts: every text its widgets paint (recorded while the window
// renders itself on a device that keeps the text items it is given), and the texts a reader
// reaches without their being painted at that moment: tooltips, placeholders, the items of
// drop-down lists, menus, tabs, window titles and the rows of item views.

#include <QString>
#include <QStringList>

class QWidget;

struct ShownText {
    QString where;  // the widget's class and object name
    QString text;
};

QList<ShownText> shownTexts(QWidget* window);

// The words of a text that read as French: a word of the French side of the dictionary that no
// English text of it uses, or any word written with a French accent.
QStringList frenchWords(const QString& text);
