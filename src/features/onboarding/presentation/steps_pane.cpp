/*
 * Draws the wizard's side pane: a wordmark and caption above one row per step, each row a round
 * marker and a name. The constructor fills m_markers and m_names in parallel, so one index finds
 * both halves of a row. setCurrentStep() then derives the look of every row from a single number,
 * keeping no state from the previous step, which lets the wizard move either way. The markers and
 * the pane paint themselves.
 */
#include "features/onboarding/presentation/steps_pane.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/ostrel_wordmark.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Used for the background and for the disc of a passed step, so that the disc stays a tint of the
// pane it lies on.
QColor paneColor() { return AppTheme::light().secondary(); }

// The pane's text colour at a given opacity, from 0 to 1, for whatever should stand back from the
// current step.
QColor quiet(qreal opacity)
{
    QColor color = AppTheme::onBrandBlack();
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

// The round marker of one step: passed (a tick on brand orange), current (its number on brand
// orange) or to come (its number in a thin ring).
class StepMarker final : public QWidget
{
public:
    // `number` is the figure shown, counted from 1. The fixed size matters to paintEvent(), whose
    // tick has fixed coordinates.
    StepMarker(int number, QWidget* parent) : QWidget(parent), m_number(number) { setFixedSize(28, 28); }

    enum class State { passed, current, coming };
    void setState(State state)
    {
        m_state = state;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The ring's 1.5 pen is centred on the outline and reaches 0.75 beyond it, so the inset of
        // 1 keeps it from being clipped at the widget's edge.
        const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_state == State::coming) {
            painter.setPen(QPen(quiet(0.35), 1.5));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_state == State::current ? AppTheme::brandOrange() : blend(paneColor(), AppTheme::brandOrange(), 0.28));
        }
        painter.drawEllipse(circle);
        if (m_state == State::passed) {
            painter.setPen(QPen(AppTheme::brandOrange().lighter(130), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // The points are pixels in the 28 × 28 marker: x runs from 8.8 to 19.4 and y from 10.6
            // to 18, roughly around the centre at 14. They do not scale, so another marker size
            // needs other points.
            painter.drawPolyline(QPolygonF({ QPointF(8.8, 14.4), QPointF(12.4, 18), QPointF(19.4, 10.6) }));
            return;
        }
        QFont number = font();
        number.setPixelSize(13);
        number.setWeight(QFont::Bold);
        painter.setFont(number);
        painter.setPen(m_state == State::current ? AppTheme::onBrandBlack() : quiet(0.6));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    State m_state = State::coming;
};

} // namespace

StepsPane::StepsPane(const QStringList& names, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stepsPane"));
    setFixedWidth(280);

    auto* wordmark = new OstrelWordmark(40, AppTheme::onBrandBlack(), this);
    auto* caption = new QLabel(::tr(QStringLiteral("Configuration initiale")), this);
    caption->setObjectName(QStringLiteral("paneCaption"));
    caption->setStyleSheet(QStringLiteral("color: %1; font-size: 13px; font-weight: 600; letter-spacing: 0.4px;")
                               .arg(cssColor(quiet(0.62))));

    auto* steps = new QVBoxLayout;
    steps->setSpacing(6);
    for (int step = 0; step < names.size(); ++step) {
        // Figures count from 1 but object names from 0: the first row shows "1" and is called
        // stepMarker_0.
        auto* marker = new StepMarker(step + 1, this);
        marker->setObjectName(QStringLiteral("stepMarker_%1").arg(step));
        auto* name = new QLabel(::tr(names.at(step)), this);
        name->setObjectName(QStringLiteral("stepName_%1").arg(step));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(14);
        row->addWidget(marker);
        row->addWidget(name, 1);
        steps->addLayout(row);
        m_markers.append(marker);
        m_names.append(name);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 36, 28, 32);
    layout->setSpacing(0);
    layout->addWidget(wordmark, 0, Qt::AlignLeft);
    layout->addSpacing(14);
    layout->addWidget(caption);
    layout->addSpacing(40);
    layout->addLayout(steps);
    layout->addStretch(1);

    // Comes last because it styles only the rows already in the two lists; before this call the
    // names have no colour of their own.
    setCurrentStep(0);
}

void StepsPane::setCurrentStep(int step)
{
    m_current = step;
    for (int index = 0; index < m_markers.size(); ++index) {
        // The cast holds because the constructor appends nothing but StepMarker objects to this
        // list.
        auto* marker = static_cast<StepMarker*>(m_markers.at(index));
        // With five steps and `step` 2, rows 0 and 1 are passed, row 2 is current, and rows 3 and
        // 4 are to come.
        marker->setState(index < step    ? StepMarker::State::passed
                         : index == step ? StepMarker::State::current
                                         : StepMarker::State::coming);
        const bool current = index == step;
        m_names.at(index)->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px; font-weight: %2;")
                .arg(cssColor(current ? AppTheme::onBrandBlack() : quiet(index < step ? 0.78 : 0.5)),
                     current ? QStringLiteral("700") : QStringLiteral("500")));
    }
}

void StepsPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paneColor());
    // A faint arc of the brand colour in the lower corner keeps the dark pane from looking empty.
    painter.setRenderHint(QPainter::Antialiasing);
    QColor glow = AppTheme::brandOrange();
    glow.setAlphaF(0.10f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    // Both circles are centred 40 below the pane's bottom edge, at x = 252 for a width of 280, so
    // only their upper parts show: this one rises 180 above the edge, the larger one 260. Where
    // they overlap the two faint tints add up, which makes the glow fade outwards in two steps.
    painter.drawEllipse(QPointF(width() * 0.9, height() + 40), 220, 220);
    glow.setAlphaF(0.07f);
    painter.setBrush(glow);
    painter.drawEllipse(QPointF(width() * 0.9, height() + 40), 300, 300);
}
