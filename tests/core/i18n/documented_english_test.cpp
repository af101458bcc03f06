// The English texts the product documents word for word: module names, descriptions and menu
// labels, the frame's own texts, and the entries whose wording is fixed. Each must be the
// dictionary's value for its French key, character for character, so that a reworded value fails
// here rather than on a screen.

#include "core/i18n/dictionary.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Pair = std::pair<const char*, const char*>;

// Looks up pairs in the table of entries without a context; an entry that exists just for a
// context, such as a stock wording of "Entrée", does not satisfy it. The check runs one way: the
// dictionary may hold any number of entries that are not listed here. Failures are reported at
// lines inside this helper, so the French text streamed into the messages is what tells which pair
// broke. It has to return void, because `ASSERT_TRUE` leaves the function with a plain `return`.
void expectDocumented(const std::vector<Pair>& pairs)
{
    // Held by const reference, so the table is not copied, and `contains` and `value` leave it as
    // it is: looking up a missing key does not insert it.
    const QHash<QString, QString>& dictionary = frenchToEnglish();
    // Both names are pointers to string literals, which live as long as the program, so the vector
    // can hold bare pointers without owning any text.
    for (const auto& [french, english] : pairs) {
        // The literals are UTF-8 and the keys are UTF-16. The "É" of "Étage" is two bytes here and
        // one `QChar` in the key; decoded byte by byte as Latin-1 it would become two characters
        // and the lookup would miss.
        const QString key = QString::fromUtf8(french);
        // `value` gives an empty string for an absent key, so without this check a missing entry
        // would look like one with a wrong translation. A missing key also ends the helper: the
        // pairs after it are not checked in that run, whereas a reworded value lets the loop go on
        // and report further differences.
        ASSERT_TRUE(dictionary.contains(key)) << french;
        // `toStdString` gives UTF-8, the encoding of the literal, and comparing a `std::string`
        // with a `const char*` compares the text, not the addresses. Case, final full stops and
        // typographic quotes all count: “Send” in curly quotes does not equal the same word in
        // straight ones.
        EXPECT_EQ(dictionary.value(key).toStdString(), english) << french;
    }
}

// What the modules screen, the wizard and the sidebar show for each module.
TEST(DocumentedEnglishTest, ModuleNamesDescriptionsAndMenuLabels)
{
    // A key is the whole French text, so a label and a description that starts with it are
    // separate entries: "Sessions de caisse" gives "Till sessions", while the sentence "Sessions
    // de caisse, fond de caisse, …" has its own translation, "Cash sessions, opening float, …".
    // Changing a French text, even its final full stop, changes the key, and the test then fails
    // on the lookup; changing the English fails on the comparison. When a label changes on
    // purpose, the pair here has to change together with the dictionary entry.
    expectDocumented({
        { "Tableau de bord", "Dashboard" },
        { "Ventes", "Sales" },
        { "Produits et services", "Products and services" },
        { "Stocks", "Stock" },
        { "Achats", "Purchases" },
        { "Clients", "Customers" },
        { "Fournisseurs", "Suppliers" },
        { "Caisse", "Point of sale" },
        { "Finances", "Finance" },
        { "Personnel", "Staff" },
        { "Rapports", "Reports" },
        { "Utilisateurs", "Users" },
        { "Journal d'audit", "Audit log" },
        { "Synchronisation", "Synchronisation" },
        { "Sauvegardes", "Backups" },
        { "Paramètres", "Settings" },
        { "Indicateurs clés et activité récente de l'établissement.", "Key indicators and recent activity of the business." },
        { "Caisse, facturation, paiements mixtes, crédit et annulations.", "Till, invoicing, split payments, credit and cancellations." },
        { "Produits, services, catégories, prix, codes-barres et taxes.", "Products, services, categories, prices, barcodes and taxes." },
        { "Mouvements traçables, inventaires, pertes, transferts et alertes.", "Traceable movements, stock counts, losses, transfers and alerts." },
        { "Commandes fournisseurs, réceptions, paiements et retours.", "Supplier orders, receipts, payments and returns." },
        { "Fiches clients, créances, crédit et historique.", "Customer records, receivables, credit and history." },
        { "Fiches fournisseurs, dettes et avances.", "Supplier records, debts and advances." },
        { "Sessions de caisse, fond de caisse, entrées/sorties et clôture.", "Cash sessions, opening float, cash in/out and closing." },
        { "Dépenses par catégorie, justificatifs et annulations tracées.", "Expenses by category, vouchers and traced cancellations." },
        { "Employés, pointage, avances sur salaire, bulletins de paie simples et commissions sur les ventes.", "Employees, attendance, salary advances, simple payslips and sales commissions." },
        { "Rapports par période : ventes, marge, dépenses, encaissements ; exports PDF, Excel et CSV.", "Reports by period: sales, margin, expenses, receipts; PDF, Excel and CSV exports." },
        { "Comptes, profils et permissions.", "Accounts, profiles and permissions." },
        { "Traçabilité des opérations sensibles.", "Traceability of sensitive operations." },
        { "Synchronisation Cloud et file des opérations.", "Cloud synchronisation and operations queue." },
        { "Sauvegardes locales vérifiées et restauration guidée.", "Verified local backups and guided restore." },
        { "Configuration de l'entreprise et des modules.", "Company and module configuration." },
        { "Produits", "Products" },
        { "Sessions de caisse", "Till sessions" },
        { "Dépenses", "Expenses" },
        { "Modules", "Modules" },
        { "Commerce de détail", "Retail" },
        { "Supermarché", "Supermarket" },
        { "Hôtel", "Hotel" },
        { "Pharmacie", "Pharmacy" },
        { "Atelier et garage", "Workshop and garage" },
        { "Beauté et coiffure", "Beauty and hairdressing" },
        { "Pressing", "Dry cleaning" },
        { "Prestations de services", "Professional services" },
        { "Distribution et gros", "Distribution and wholesale" },
        { "Production", "Manufacturing" },
        { "Caisse rapide plein écran, raccourcis clavier, favoris, tickets en attente et retours clients.", "Full-screen fast till, keyboard shortcuts, favourites, tickets on hold and customer returns." },
        { "Rayons, promotions programmées, codes-barres à poids variable et fichier articles des balances.", "Aisles, scheduled promotions, variable-weight barcodes and scales item file." },
        { "Plan de salle, réservations, commandes par table, bons cuisine et bar, fiches techniques, addition partagée ou sur la chambre.", "Floor plan, bookings, orders by table, kitchen and bar tickets, recipe cards, split bill or charge to the room." },
        { "Chambres, planning, réservations avec arrhes, arrivées et départs, prestations et facture du séjour.", "Rooms, planning, bookings with deposits, arrivals and departures, services and stay invoice." },
        { "Lots et péremptions, alertes, sorties FEFO, ordonnances et traçabilité lot → patient.", "Batches and expiry dates, alerts, FEFO dispensing, prescriptions and batch → patient traceability." },
        { "Réception des véhicules, devis, ordres de travail, tâches des techniciens, pièces consommées et facture.", "Vehicle check-in, quotes, work orders, technicians' tasks, parts used and invoice." },
        { "Agenda des rendez-vous par employé, prestations et durées, encaissement et commissions.", "Appointment calendar by employee, services and durations, payment and commissions." },
        { "Dépôt avec étiquettes à code-barres et reçu, suivi article par article, retrait ou livraison avec règlement du solde.", "Drop-off with barcode tags and receipt, item-by-item tracking, pick-up or delivery with balance payment." },
        { "Catalogue de prestations, devis en PDF convertis en facture, contrats à facturation périodique.", "Service catalogue, PDF quotes converted to invoices, contracts with periodic invoicing." },
        { "Grilles tarifaires par client avec paliers de quantité, ventes en cartons et palettes, bons de livraison partiels.", "Customer price lists with quantity tiers, sales in cartons and pallets, partial delivery notes." },
        { "Nomenclatures, ordres de fabrication, consommation réelle des matières et coût de revient.", "Bills of materials, production orders, actual material consumption and cost price." },
        { "Retours clients", "Customer returns" },
        { "Rayons", "Aisles" },
        { "Promotions", "Promotions" },
        { "Balances", "Scales" },
        { "Salle", "Floor" },
        { "Cuisine", "Kitchen" },
        { "Fiches techniques", "Recipes" },
        { "Réservations", "Bookings" },
        { "Réception", "Front desk" },
        { "Planning", "Planner" },
        { "Délivrance", "Dispensing" },
        { "Lots et péremptions", "Batches and expiry dates" },
        { "Ordonnances", "Prescriptions" },
        { "Médicaments", "Medicines" },
        { "Stupéfiants", "Controlled drugs" },
        { "Atelier", "Workshop" },
        { "Ordres de travail", "Work orders" },
        { "Tâches", "Tasks" },
        { "Véhicules", "Vehicles" },
        { "Agenda", "Diary" },
        { "Équipe et prestations", "Team and services" },
        { "Commissions", "Commissions" },
        { "Devis", "Quotes" },
        { "Contrats", "Contracts" },
        { "Prestations", "Services" },
        { "Commande de gros", "Wholesale order" },
        { "Livraisons", "Deliveries" },
        { "Tarifs de gros", "Wholesale prices" },
        { "Nomenclatures", "Bills of materials" },
    });
}

// The top bar, the sidebar, the lock screen and the welcome page.
TEST(DocumentedEnglishTest, FrameTexts)
{
    // Placeholders are checked as plain text. "Bienvenue {a}" is looked up with its braces,
    // because the pattern is the key; once a name is filled in, the result is no longer a key of
    // the table. These pairs therefore fix the pattern and the position of `{a}`, `{b}` and `{c}`
    // in it, not the sentence a user finally reads. "Mot de passe" and "Mot de passe incorrect."
    // are two independent entries, and the second does not follow from the first.
    expectDocumented({
        { "Fonctionnement local : toutes les opérations sont enregistrées sur ce poste.", "Local operation: every transaction is recorded on this computer." },
        { "Verrouiller", "Lock" },
        { "Compte", "Account" },
        { "Se déconnecter", "Sign out" },
        { "Gestion", "Management" },
        { "{a} {b} · par {c}", "{a} {b} · by {c}" },
        { "Session verrouillée", "Session locked" },
        { "Mot de passe", "Password" },
        { "Changer d'utilisateur", "Switch user" },
        { "Déverrouiller", "Unlock" },
        { "Mot de passe incorrect.", "Incorrect password." },
        { "Modules métiers", "Business modules" },
        { "Administration", "Administration" },
        { "Bienvenue {a}", "Welcome {a}" },
        { "Choisissez une rubrique dans le menu.", "Choose a section in the menu." },
    });
}

// Entries whose English is a chosen wording rather than a word-for-word rendering.
TEST(DocumentedEnglishTest, EntriesWithAFixedWording)
{
    // Small differences in the key select different wordings: "Objet" gives "Object", but "Objet
    // *" gives "Subject *", so the star belongs to the key and cannot be added after translation.
    // English may move words around the placeholders as long as these keep their order: "Lot {a} :
    // {b} restant(s) seulement." becomes "Batch {a}: only {b} left.", with `{a}` still before
    // `{b}` and the French space before the colon gone. “Salaires et avances” stays French inside
    // its English sentence. Different keys may share one English text, as "Étage" here and "Salle"
    // among the menu labels both give "Floor", so the table cannot be reversed.
    expectDocumented({
        { "Entrée", "Cash in" },
        { "Entrée de stock", "Stock entry" },
        { "Valider", "OK" },
        { "Objet", "Object" },
        { "Objet *", "Subject *" },
        { "Mettre en attente", "Park ticket" },
        { "Poste {a}", "Computer {a}" },
        { "Balance des comptes", "Trial balance" },
        { "Essai + tiroir", "Test + drawer" },
        { "OStrel — essai", "OStrel — test" },
        { "Arrêtée la présente facture à la somme de {a} ({b}) toutes taxes comprises.", "This invoice is stated at the sum of {a} ({b}), all taxes included." },
        { "{a} vendu(s)", "{a} sold" },
        { "{a} / {b} prêt(s)", "{a} / {b} ready" },
        { "{a} rendu(s) — {b}", "{a} returned — {b}" },
        { "Lot {a} : {b} restant(s) seulement.", "Batch {a}: only {b} left." },
        { "Stock insuffisant pour « {a} » : {b} disponible(s).", "Insufficient stock for “{a}”: {b} available." },
        { "{a} — {b} rendez-vous, {c} prévus", "{a} — {b} appointment(s), {c} scheduled" },
        { ", {a} catégorie(s) créée(s)", ", {a} category(ies) created" },
        { "{a} plat(s) prêt(s) à servir", "{a} dish(es) ready to serve" },
        { ", {a} enfant(s)", ", {a} child(ren)" },
        { "{a} place(s){b}", "{a} seat(s){b}" },
        { "{a} produit(s) importé(s){b}.", "{a} product(s) imported{b}." },
        { "{a} ordre(s) de travail en atelier{b}", "{a} work order(s) in the workshop{b}" },
        { "Pièce d'identité du patient{a}", "Patient's ID document{a}" },
        { "Adresse du patient{a}", "Patient's address{a}" },
        { "Page d'essai{a}", "Test page{a}" },
        { "JJ/MM/AAAA", "DD/MM/YYYY" },
        { "Date d'embauche (AAAA-MM-JJ)", "Hiring date (YYYY-MM-DD)" },
        { "{a} — {b} Ko", "{a} — {b} KB" },
        { "{a} Mo", "{a} MB" },
        { "Avance enregistrée (dépense « Salaires et avances »).", "Advance recorded (“Salaires et avances” expense)." },
        { "Aucun transfert. Envoyez de la marchandise à une autre boutique avec « Envoyer ».", "No transfers. Send goods to another shop with “Send”." },
        { "Connexion à CamPay réussie. Solde de l'application : {a} FCFA.", "Connected to CamPay. Application balance: {a} FCFA." },
        { "Erreur inattendue : {e}", "Unexpected error: {e}" },
        { "Caisse (571)", "Cash (571)" },
        { "Ticket", "Receipt" },
        { "Attente", "Park" },
        { "Vendeur : {a}", "Cashier: {a}" },
        { "Base HT", "Net amount" },
        { "Étage", "Floor" },
        { "Installer", "Check in" },
        { "Interventions", "Jobs" },
        { "Conditionnement", "Pack" },
        { "Dosage", "Strength" },
        { "Du {a}", "Dated {a}" },
        { "Pièce : {a}", "ID: {a}" },
        { "Public", "Retail" },
        { "Arrhes", "Deposit" },
        { "Client absent", "No-show" },
        { "Français", "French" },
    });
}

// Entries whose English text is the French one.
TEST(DocumentedEnglishTest, EntriesThatStayAsTheyAre)
{
    // The pointers stored here stay valid after the loop, since they point to literals and not to
    // the loop variable.
    std::vector<Pair> pairs;
    // Writing the text once and using it for both sides keeps the two from drifting apart. The
    // entry must still exist in the dictionary: "Date" becomes the pair "Date"/"Date", and if the
    // key were absent the lookup would fail, even though showing the French text unchanged would
    // look the same on screen. "TOTAL" and "Total" are both listed because keys are
    // case-sensitive. The sign in "absences − {a}" is a true minus, not the keyboard hyphen;
    // typing a hyphen would ask for another key.
    for (const char* text : {
             "Points (1 point = {a}, minimum {b})",
             "{a} points",
             "TOTAL",
             "Date",
             "Total",
             "WhatsApp",
             "E-mail",
             "Page {a} / {b}",
             "Absences",
             "base {a}",
             "absences − {a}",
             "commissions {a}",
             "OK",
             "Absent",
             "Mobile Money — {a}",
         })
        pairs.emplace_back(text, text);
    // Passed as one list once it is complete, so the first text missing from the dictionary hides
    // the state of those after it until it is added.
    expectDocumented(pairs);
}

} // namespace
