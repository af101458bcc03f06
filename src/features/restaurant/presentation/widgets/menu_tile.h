#pragma once

// One product of the order screen's menu: its name on at most two lines and its price (the
// promotional one when set), with a kitchen mark for a dish that has a recipe. A tap (mouse or
// touch) asks for one unit; a long press or a right click asks for one unit with a note.

#include "core/database/generated/catalog_tables.h"

#include <QElapsedTimer>
#include <QFrame>

#include <functional>

struct AppSession;

struct MenuTileActions {
    std::function<void()> add;
    std::function<void()> addWithNote;
};

class MenuTile final : public QFrame
{
    Q_OBJECT

public:
    // Presses held this long (ms) count as a long press.
    static constexpr int longPress = 600;

    MenuTile(const Product& product, const AppSession* session, MenuTileActions actions, QWidget* parent = nullptr);

    const Product& product() const { return m_product; }
    QString priceText() const;
    bool showsDishMark() const { return m_dishMark; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void released(qint64 heldFor);

    Product m_product;
    MenuTileActions m_actions;
    QString m_price;
    bool m_dishMark = false;
    QElapsedTimer m_pressed;
};
