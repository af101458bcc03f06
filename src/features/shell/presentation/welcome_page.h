#pragma once

#include <QWidget>

// The page inside the shell for a user whose dashboard is not allowed: the logo, a welcome to
// the signed-in user and an invitation to choose a section in the menu.
class WelcomePage final : public QWidget
{
    Q_OBJECT

public:
    // `fullName` is the signed-in user's (empty when nobody is signed in).
    explicit WelcomePage(const QString& fullName, QWidget* parent = nullptr);
};
