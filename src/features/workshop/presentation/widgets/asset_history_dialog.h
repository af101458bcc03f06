#pragma once

// One asset's facts and every order that named it, newest first, read once at opening. An entry
// opens its order; "Modifier" and "Désactiver"/"Réactiver" (with "workshop.update") close the
// dialog before they act, so it never shows facts older than the change.

#include "features/workshop/domain/workshop_models.h"

#include "shared/widgets/standard_dialog.h"

#include <QStringList>

class AppContext;
class QPushButton;

class AssetHistoryDialog final : public StandardDialog
{
    Q_OBJECT

public:
    AssetHistoryDialog(AppContext& context, const WorkshopAsset& asset, const Customer& owner, QWidget* parent = nullptr);

    QStringList factTexts() const { return m_facts; }
    // Per order: title, then the muted line, joined by " — ".
    QStringList historyTexts() const { return m_history; }
    QPushButton* editButton() const { return m_edit; }
    QPushButton* activeButton() const { return m_active; }

    void openOrder(const QString& orderId);
    void edit();
    void toggleActive();

private:
    AppContext& m_context;
    WorkshopAsset m_asset;
    QStringList m_facts;
    QStringList m_history;
    QPushButton* m_edit = nullptr;
    QPushButton* m_active = nullptr;
};
