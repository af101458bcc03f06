#pragma once

// The three states of a supermarket list screen: a failure's text centred, the empty-list
// placeholder, or the list itself in a scrolling area.

#include "shared/widgets/app_icons.h"

#include <QStackedWidget>

class QDate;
class QLabel;

class ScreenStates final : public QStackedWidget
{
    Q_OBJECT

public:
    // `empty` is the French message of the placeholder; `body` is owned by the scrolling area.
    ScreenStates(AppIconKind icon, const QString& empty, QWidget* body, QWidget* parent = nullptr);

    // tr("Erreur : {a}") with `error`.
    void showFailure(const QString& error);
    // The placeholder when `empty`, else the list.
    void showList(bool empty);

    bool showsEmptyState() const { return currentWidget() == m_empty; }
    // The failure's text while shown, else empty.
    QString failureMessage() const;

private:
    QLabel* m_failure;
    QWidget* m_empty;
    QWidget* m_list;
};

// "dd/MM/yyyy" in the interface's locale (en_US in English, else fr_FR).
QString shownDay(const QDate& day);
