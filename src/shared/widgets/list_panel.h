#pragma once

// The body of a list screen, top to bottom: a bar with the search field and the filters
// (chips, a status, a period), the rows a screen adds under it (a totals line, a filter
// chip), and the list. The title and the screen's buttons are the page scaffold's.
//
// A list of card lines sits at the top of the space left, as tall as its lines; a list in
// columns takes all of it.

#include "shared/widgets/app_icons.h"

#include <QWidget>

class ListTable;
class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class SearchField;

class ListPanel final : public QWidget
{
    Q_OBJECT

public:
    // `emptyMessage` is French (the list's empty state translates it).
    ListPanel(AppIconKind emptyIcon, const QString& emptyMessage, QWidget* parent = nullptr);

    // The search field, first in the bar; `placeholder` is French.
    SearchField* addSearch(const QString& placeholder, const QString& objectName);
    // A filter at the end of the bar.
    void addFilter(QWidget* filter, int stretch = 0);
    // A row between the bar and the list, in the order added.
    void addRow(QWidget* row);
    void addRow(QLayout* row);
    // The space between the bar, the rows and the list.
    void setSpacing(int spacing);
    // Puts the list of card lines at the top with the free space under it (call after
    // ListTable::showCardLines).
    void fitListToLines();

    // The list, made at the first call: after the bar's widgets, so that the search field
    // comes first in the focus order and takes the focus when the screen shows.
    ListTable* list();
    SearchField* search() const { return m_search; }
    QHBoxLayout* bar() const { return m_bar; }

private:
    QVBoxLayout* m_layout;
    QHBoxLayout* m_bar;
    AppIconKind m_emptyIcon;
    QString m_emptyMessage;
    ListTable* m_list = nullptr;
    SearchField* m_search = nullptr;
    int m_rows = 0;
};
