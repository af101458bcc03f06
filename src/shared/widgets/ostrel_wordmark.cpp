#include "shared/widgets/ostrel_wordmark.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/ostrel_logo.h"

#include <QHBoxLayout>
#include <QLabel>

OstrelWordmark::OstrelWordmark(int size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent)
    , m_size(size)
    , m_color(color.value_or(AppTheme::light().onSurface()))
    , m_logo(new OstrelLogo(size, m_color, this))
    , m_name(new QLabel(this))
{
    setObjectName(QStringLiteral("ostrelWordmark"));

    // The product's name is the same in every language: it is not passed through tr.
    m_name->setObjectName(QStringLiteral("wordmarkName"));
    m_name->setTextFormat(Qt::RichText);
    m_name->setText(QStringLiteral("<span style=\"color:%1\">OS</span><span style=\"color:%2\">trel</span>")
                        .arg(m_color.name(QColor::HexRgb), AppTheme::brandOrange().name(QColor::HexRgb)));
    QFont font = m_name->font();
    // Point sizes are what QFont keeps as a fraction; converted through the screen's logical
    // density so that the text is nameFontSize() logical pixels high.
    font.setPointSizeF(nameFontSize() * 72.0 / logicalDpiY());
    font.setWeight(QFont::ExtraBold);
    m_name->setFont(font);
    m_name->setAttribute(Qt::WA_TranslucentBackground);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(qRound(gap()));
    layout->addWidget(m_logo, 0, Qt::AlignVCenter);
    layout->addWidget(m_name, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}
