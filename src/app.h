#pragma once

#include <QWidget>

// The root view of the application, filling the runner's main window.
class OstrelApp final : public QWidget
{
    Q_OBJECT

public:
    explicit OstrelApp(QWidget* parent = nullptr);
};
