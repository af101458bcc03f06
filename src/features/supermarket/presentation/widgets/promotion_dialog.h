#pragma once

// Creating or editing a promotion: its name, kind and value, its target, its days and weekdays.
// "Enregistrer" saves through the service (a refusal keeps the dialog open with what was typed).
// The start and last day are whole local days: the start at 00:00, the end at 00:00 of the day
// after the last day.

#include "features/supermarket/domain/promotion_draft.h"

#include "core/database/generated/retail_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <QDate>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class AppContext;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
struct AppSession;

class PromotionDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // The names to choose a target among, each list as (id, name): active products and
    // categories by name, aisles by position then name.
    struct Targets {
        std::vector<std::pair<QString, QString>> products;
        std::vector<std::pair<QString, QString>> categories;
        std::vector<std::pair<QString, QString>> aisles;
    };

    PromotionDialog(AppContext& context, Targets targets, const std::optional<Promotion>& promotion, QWidget* parent);

    // What "Enregistrer" would hand to the service now.
    PromotionDraft draft() const;

    QLineEdit* nameField() const { return m_name; }
    QComboBox* kindBox() const { return m_kind; }
    QLineEdit* percentField() const { return m_percent; }
    QLineEdit* priceField() const { return m_price; }
    QLineEdit* buyField() const { return m_buy; }
    QLineEdit* payField() const { return m_pay; }
    QComboBox* targetTypeBox() const { return m_targetType; }
    QComboBox* targetBox() const { return m_target; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* endButton() const { return m_endButton; }
    QToolButton* dayChip(int day) const { return m_days.at(day - 1); }

    // What the date pickers set.
    void setStartDay(const QDate& day);
    void setLastDay(const std::optional<QDate>& day);

private:
    void chooseKind(const QString& kind);
    void chooseTargetType(const QString& type);
    void fillTargets();
    void showDays();
    std::optional<QDate> pickDay(const QDate& from);
    bool save();

    AppContext& m_context;
    const AppSession* m_session;
    Targets m_targets;
    std::optional<QString> m_promotionId;
    QString m_kindCode;
    QString m_targetTypeCode;
    std::optional<QString> m_targetId;
    QDate m_start;
    std::optional<QDate> m_lastDay;

    QLineEdit* m_name;
    QComboBox* m_kind;
    QStackedWidget* m_values;
    QLineEdit* m_percent;
    QLineEdit* m_price;
    QLineEdit* m_buy;
    QLineEdit* m_pay;
    QComboBox* m_targetType;
    QLabel* m_targetLabel;
    QComboBox* m_target;
    QPushButton* m_startButton;
    QPushButton* m_endButton;
    QToolButton* m_clearEnd;
    std::vector<QToolButton*> m_days;
};
