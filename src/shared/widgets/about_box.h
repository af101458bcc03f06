#pragma once

// The about box: the wordmark, the version, the tagline and the maker, with one close button.

#include <QDialog>

class AboutOstrelDialog final : public QDialog
{
    Q_OBJECT

public:
    explicit AboutOstrelDialog(QWidget* parent = nullptr);
};

// Opens the about box over the window of `place` and returns when it is closed.
void showAboutOstrel(QWidget* place);
