#pragma once

// The notice on screen: a veil over its overlay with the centred card (see notices.h). It is a
// child of the overlay and follows its size; it deletes itself once closed.

#include "core/theme/app_theme.h"
#include "shared/widgets/notices.h"

#include <QWidget>

#include <chrono>
#include <functional>

class QFrame;
class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class QVariantAnimation;

class NoticeView final : public QWidget
{
    Q_OBJECT

public:
    struct Content {
        QString message;
        NoticeKind kind;
        std::chrono::milliseconds duration;
        QString actionLabel;
        std::function<void()> onAction;
    };

    NoticeView(QWidget* overlay, Content content, const AppTheme& theme);

    // Shows the notice, makes it the current one and starts its clock.
    void start();

    // Removes the notice at once and clears the current notice when it is this one. Runs once;
    // later calls do nothing.
    void closeNotice();

    const QString& message() const { return m_content.message; }
    NoticeKind kind() const { return m_content.kind; }
    std::chrono::milliseconds duration() const { return m_content.duration; }
    bool isClosed() const { return m_closed; }
    // Share of the duration still to run: 1 at the start, 0 at the end.
    qreal timeLeft() const { return m_timeLeft; }

    QFrame* card() const { return m_card; }
    QPushButton* okButton() const { return m_ok; }
    // Null when no action label was given.
    QPushButton* actionButton() const { return m_action; }

    static NoticeView* current();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onTick(const QVariant& elapsedMs);
    void placeCard(qreal scale);
    void runAction();

    Content m_content;
    QColor m_color;
    QFrame* m_card;
    QLabel* m_text;
    QPushButton* m_ok;
    QPushButton* m_action = nullptr;
    QWidget* m_timeBar;
    QGraphicsOpacityEffect* m_fade;
    QVariantAnimation* m_clock;
    qreal m_timeLeft = 1.0;
    bool m_closed = false;
};
