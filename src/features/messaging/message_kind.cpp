/*
 * Three switches turn a message kind into its storage key, its French label and its default
 * wording. The key is what the messaging service files a customised text under, and the default is
 * what it falls back on when nothing usable is stored. A new kind needs a case in each switch and
 * an entry in the list of kinds in the header.
 */
#include "features/messaging/message_kind.h"

// The key is also the end of the object name of the kind's field in the templates card. Changing
// one would leave texts already stored under the old key unread.
QString messageKindKey(MessageKind kind)
{
    switch (kind) {
    case MessageKind::invoice:
        return QStringLiteral("invoice");
    case MessageKind::debtReminder:
        return QStringLiteral("debtReminder");
    case MessageKind::appointment:
        return QStringLiteral("appointment");
    case MessageKind::orderReady:
        return QStringLiteral("orderReady");
    case MessageKind::reservation:
        return QStringLiteral("reservation");
    }
    return {};
}

QString messageKindLabel(MessageKind kind)
{
    switch (kind) {
    case MessageKind::invoice:
        return QStringLiteral("Facture / reçu");
    case MessageKind::debtReminder:
        return QStringLiteral("Relance de créance");
    case MessageKind::appointment:
        return QStringLiteral("Rappel de rendez-vous");
    case MessageKind::orderReady:
        return QStringLiteral("Commande / article prêt");
    case MessageKind::reservation:
        return QStringLiteral("Confirmation de réservation");
    }
    return {};
}

// A default must have no blank at either end: saveTemplates compares it with the trimmed text to
// decide whether the kind was customised.
QString defaultTemplate(MessageKind kind)
{
    switch (kind) {
    case MessageKind::invoice:
        // {reste_txt} touches the full stop, so a value must bring its own leading space; when it
        // is empty the sentence simply ends at the full stop.
        return QStringLiteral("Bonjour {client}, merci pour votre achat chez {entreprise}. Facture {numero} du {date} : "
                              "{montant}.{reste_txt} À bientôt !");
    case MessageKind::debtReminder:
        return QStringLiteral("Bonjour {client}, sauf erreur de notre part, il reste {montant} à régler chez "
                              "{entreprise}. Merci de passer nous voir ou de régler par Mobile Money. Bonne journée !");
    case MessageKind::appointment:
        return QStringLiteral("Bonjour {client}, nous vous rappelons votre rendez-vous chez {entreprise} le {date} à "
                              "{heure} ({detail}). À très bientôt !");
    case MessageKind::orderReady:
        return QStringLiteral("Bonjour {client}, votre {detail} (n° {numero}) est prêt chez {entreprise}.{reste_txt} "
                              "Nous vous attendons !");
    case MessageKind::reservation:
        // {heure_txt} follows the date directly for the same reason: it must carry its own
        // separator, and a reservation without a time reads cleanly.
        return QStringLiteral("Bonjour {client}, votre réservation chez {entreprise} est confirmée : {detail}, le "
                              "{date}{heure_txt}. Merci de votre confiance !");
    }
    return {};
}
