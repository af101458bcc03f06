#include "app.h"

#include <QLabel>
#include <QVBoxLayout>

OstrelApp::OstrelApp(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OstrelApp"));
    auto* mark = new QLabel(QStringLiteral("OStrel"), this);
    mark->setAlignment(Qt::AlignCenter);
    QFont font = mark->font();
    font.setPointSize(28);
    font.setBold(true);
    mark->setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mark);
}
