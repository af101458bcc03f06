#pragma once

// The salon's team and services: a card of every staff member (active or not) and a card of the
// listed services, side by side above 1000 pixels of width, else one under the other. With the
// rights, buttons add a member or a service and each row's menu edits it, deactivates or
// reactivates a member, or removes a service (after a confirmation).

#include "features/beauty/domain/beauty_values.h"

#include <QWidget>

#include <optional>

class AppContext;
class QBoxLayout;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;

// "10" for 1000 basis points, "12,50" for 1250.
QString percentText(qint64 rateBp);

class BeautyTeamPage final : public QWidget
{
    Q_OBJECT

public:
    BeautyTeamPage(AppContext& context, QWidget* parent = nullptr);

    QPushButton* addStaffButton() const { return m_addStaff; }
    QPushButton* addServiceButton() const { return m_addService; }
    void editService(const std::optional<ServiceView>& existing);
    void editStaff(const std::optional<BeautyStaffMember>& existing);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void redrawStaff();
    void redrawServices();

    AppContext& m_context;
    WatchedQuery* m_staffQuery = nullptr;
    WatchedQuery* m_servicesQuery = nullptr;
    QBoxLayout* m_cards;
    QVBoxLayout* m_staffRows;
    QVBoxLayout* m_serviceRows;
    QPushButton* m_addStaff = nullptr;
    QPushButton* m_addService = nullptr;
};
