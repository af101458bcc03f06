#pragma once

// The home screen: the establishment's key figures, computed when the screen opens and when the
// user asks for a refresh (it does not follow later changes by itself).

#include "features/dashboard/data/dashboard_service.h"

#include <QWidget>

#include <optional>

class AppContext;
class QGridLayout;
class QStackedWidget;
class QLabel;
class QVBoxLayout;

class DashboardPage final : public QWidget
{
    Q_OBJECT

public:
    DashboardPage(AppContext& context, QWidget* parent = nullptr);

    // Computes the figures again off the interface thread.
    void refresh();
    // The figures on view; none while computing or after a failure.
    const std::optional<DashboardData>& data() const { return m_data; }
    // Tiles per row for an available width: five above 1250 logical pixels, else three.
    static int tilesPerRow(int availableWidth);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void show(const DashboardData& data);
    void placeTiles();

    AppContext& m_context;
    QStackedWidget* m_states;
    QLabel* m_failure;
    QWidget* m_content = nullptr;
    QGridLayout* m_tiles = nullptr;
    QList<QWidget*> m_tileWidgets;
    int m_columns = 0;
    std::optional<DashboardData> m_data;
    int m_generation = 0;
};
