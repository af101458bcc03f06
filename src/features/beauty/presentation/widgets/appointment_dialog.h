#pragma once

// The card of one appointment: its customer, reference and status, the date and time, the staff
// member, notes and cancellation reason, its lines with their performers and commissions, and
// the total; then what the status and the session's rights allow:
//
//   action            shown when                          closes the card on success
//   Retirer (a line)  open, 2+ lines, beauty.update       no
//   Rappel            open                                no (opens the send dialog)
//   Absent            open, beauty.cancel (confirmed)     yes
//   Annuler le RDV    open, beauty.cancel (a reason)      yes
//   Prestation        open, beauty.update                 no
//   Déplacer          open, beauty.update                 no
//   Arrivé            booked, beauty.create               no
//   Encaisser         open, beauty.validate (payments)    yes
//   Fermer            always                              yes
//
// Every action runs under runGuarded; the card then closes, or reloads and redraws (after a
// refusal too). "Encaisser" runs from the payment dialog, still open: a refusal shows over it
// and keeps the amounts typed. Until the first load the card shows only a progress indicator.

#include "features/beauty/domain/beauty_values.h"

#include "shared/widgets/standard_dialog.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

class AppContext;
class QToolButton;
class QVBoxLayout;
class QWidget;
class WatchedQuery;

class AppointmentDialog final : public StandardDialog
{
    Q_OBJECT

public:
    AppointmentDialog(AppContext& context, QString appointmentId, QWidget* parent = nullptr);

    const std::optional<AppointmentView>& view() const { return m_view; }
    // The texts of the action buttons shown, in order.
    QStringList buttonTexts() const;
    // Every text of the card's content, in order.
    QStringList texts() const;
    QPushButton* button(const QString& text) const;
    // The "Retirer" buttons of the lines shown.
    QList<QToolButton*> removeButtons() const;
    void reload();

private:
    void rebuild();
    void run(const std::function<void()>& action, const QString& success, bool closes);
    void markAbsent();
    void cancelAppointment();
    void addService();
    void move();
    void checkout();
    void remind();

    AppContext& m_context;
    QString m_id;
    std::optional<AppointmentView> m_view;
    WatchedQuery* m_staffQuery = nullptr;
    QHash<QString, QString> m_staffNames;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
};
