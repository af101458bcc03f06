#pragma once

// How a computer is named to people, the same on every screen and in every list: the name a
// person gave it (when it joined the account, or renamed it); "Poste <short code>" ("Computer
// <short code>" in English) when it has none of its own. A name the program took from the system
// rather than from a person (the network host name or "Poste principal" that earlier set-ups
// stored, or the set-up's own "Poste <short code>") counts as none.

#include <QString>

#include <optional>

// "Poste {a}" in the interface language, {a} the short code ("P01").
QString defaultComputerName(const QString& shortCode);

// The name to show for the computer whose stored name is `storedName` and short code `shortCode`.
// Without a short code and without a name of its own: "Poste inconnu". A stored "Poste <code>" is
// shown in the interface language whichever computer wrote it.
QString shownComputerName(const std::optional<QString>& storedName, const QString& shortCode);

// The name to store for other computers to show (shownComputerName reads it back): the name a
// person gave, else "Poste <short code>" in French, the stored language; none without either.
std::optional<QString> storedComputerName(const std::optional<QString>& storedName, const QString& shortCode);
