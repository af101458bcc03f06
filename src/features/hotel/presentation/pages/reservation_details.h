#pragma once

// The "Séjour" card of the reservation screen: who, where, when, how many, at what rate, and the
// times of arrival and departure, with the reservation's status chip. It offers no action.

#include "features/hotel/domain/hotel_models.h"

#include "shared/widgets/app_icons.h"

#include <QFrame>
#include <QMap>

#include <optional>

class QGridLayout;
class QLabel;

class ReservationDetails final : public QFrame
{
    Q_OBJECT

public:
    ReservationDetails(const StayFolio& folio, const QString& currencyText, QWidget* parent = nullptr);

    // The value shown beside the label (as shown, translated), or nothing when that line is absent.
    std::optional<QString> value(const QString& label) const;

    // The "Tarif" value of a folio: its current rate "… / nuit" (" (négocié)" for a fixed plan)
    // when the plan is not standard or the guest is in house, else "Standard (saisons comprises)".
    static QString rateText(const StayFolio& folio, const QString& currentRate);

private:
    // One line: a small icon, the label in a fixed-width column and the value in bold.
    void line(AppIconKind icon, const QString& label, const QString& value);

    QGridLayout* m_lines;
    QMap<QString, QLabel*> m_values;
};
