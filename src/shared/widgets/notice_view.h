#pragma once

// The notice on screen: a card inside its overlay, placed over nothing a person reads or clicks
// (see notices.h and notice_spot.h). It is a child of the overlay, the size of its card, and moves
// when the overlay changes size or another window opens over it; it deletes itself once closed.

#include "core/theme/app_theme.h"
#include "shared/widgets/notices.h"

#include <QPointer>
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
        // What the notice speaks of: it is placed beside it. Null: the overlay's bottom centre.
        QPointer<QWidget> anchor;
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
    // The height the notice's dialog was grown by to hold it, 0 when it fitted.
    int roomAdded() const { return m_grownBy; }

    static NoticeView* current();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void onTick(const QVariant& elapsedMs);
    void placeCard();
    // Grows a dialog with no free room by a strip under its content, which does not move, and
    // gives the strip's spot; an invalid rectangle when the dialog cannot grow.
    QRect addRoomBelow(QWidget* overlay, const QSize& card);
    void giveRoomBack();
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
    bool m_placing = false;
    bool m_placementDue = false;
    int m_grownBy = 0;
    QPointer<QWidget> m_grown;
};
