#pragma once

// The frame of a page: a header with the title (bold) and an optional subtitle on the left and
// the page's actions on the right, in a row that wraps; under it the body takes the remaining
// height. The title and subtitle are French texts, translated here.

#include <QList>
#include <QWidget>

#include <optional>

class QLabel;

class PageScaffold final : public QWidget
{
    Q_OBJECT

public:
    PageScaffold(const QString& title, const std::optional<QString>& subtitle, const QList<QWidget*>& actions,
                 QWidget* body, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // Null without a subtitle.
    QLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* body() const { return m_body; }

private:
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
    QWidget* m_body;
};
