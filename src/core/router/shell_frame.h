#pragma once

#include <QWidget>

// The frame the router puts around the pages of its shell routes. It stays while the user moves
// between those pages; only the page inside it is replaced.
class ShellFrame : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Called before the next location's page is built: the page shown is being left.
    virtual void leavingPage() {}
    // Shows `page` (taken over) for `matchedLocation`, replacing the page shown before.
    virtual void showPage(const QString& matchedLocation, QWidget* page) = 0;
};
