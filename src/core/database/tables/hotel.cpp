// Tables of the hotel domain: rooms, reservations, stays, charges, deposits, seasons, room moves.
//
// Hotel days (check_in, check_out, start_day, end_day, effective_day) are "YYYY-MM-DD" texts,
// so the rules compare them as texts; they are not date-times.

#include "core/database/tables/domains.h"

TableGroup hotelTables()
{
    TableGroup group { .domain = "hotel" };

    // The rooms of an establishment, with their own nightly price and housekeeping state.
    group.tables.push_back({
        .name = "hotel_rooms",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Not unique by any rule: the hotel service refuses a second live room with one number.
            { .name = "room_number", .type = ColumnType::Text, .minLength = 1, .maxLength = 20 },
            // Free text; seasons name a room category by this same text.
            { .name = "room_type", .type = ColumnType::Text },
            { .name = "capacity", .type = ColumnType::Integer, .defaultValue = defaultInteger(2) },
            { .name = "price_per_night", .type = ColumnType::Integer },
            { .name = "floor", .type = ColumnType::Text, .nullable = true },
            // "clean", "dirty", "maintenance" or "inactive".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("clean") },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
        }),
        .createdIn = 5,
        .entityName = "hotel_room",
    });

    // The reservation of one room for a run of nights, from the arrival day to the departure day
    // (excluded), with its planned price.
    group.tables.push_back({
        .name = "hotel_reservations",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Drawn under the document type "hotel_reservation" (prefix "RES"); not unique by rule.
            { .name = "reservation_number", .type = ColumnType::Text },
            { .name = "customer_id", .type = ColumnType::Text, .references = "customers" },
            // The present room; a room move rewrites it.
            { .name = "room_id", .type = ColumnType::Text, .references = "hotel_rooms" },
            { .name = "check_in", .type = ColumnType::Text },
            { .name = "check_out", .type = ColumnType::Text },
            { .name = "adults", .type = ColumnType::Integer, .defaultValue = defaultInteger(1) },
            { .name = "children", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // Under "fixed" the negotiated price of a night; under "standard" the first night's.
            { .name = "nightly_rate", .type = ColumnType::Integer },
            // "fixed" or "standard" (seasons, else the room's own price).
            { .name = "rate_plan", .type = ColumnType::Text, .defaultValue = defaultText("fixed"), .addedIn = 8 },
            // The sum of the planned nights' prices; charges, deposits and taxes aside.
            { .name = "expected_amount", .type = ColumnType::Integer, .total = true },
            // "confirmed", "checked_in", "checked_out", "cancelled" or "no_show".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("confirmed") },
            // Where the booking came from ("Comptoir", "Téléphone"…); any text.
            { .name = "source", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            // When the reservation was cancelled or declared a no-show.
            { .name = "cancelled_at", .type = ColumnType::DateTime, .nullable = true },
        }),
        .createdIn = 5,
        .entityName = "hotel_reservation",
    });

    // A guest's actual presence, from check-in to check-out; at most one per reservation.
    group.tables.push_back({
        .name = "hotel_stays",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "reservation_id", .type = ColumnType::Text, .references = "hotel_reservations" },
            { .name = "actual_check_in", .type = ColumnType::DateTime },
            // Null while the guest is in house.
            { .name = "actual_check_out", .type = ColumnType::DateTime, .nullable = true },
            // "in_house" or "checked_out".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("in_house") },
            // The sale that billed the stay at check-out.
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 5,
        .entityName = "hotel_stay",
    });

    // The extras posted to a stay (minibar, laundry, meals, restaurant orders charged to the
    // room), open until the check-out bills them or a cancellation withdraws them.
    group.tables.push_back({
        .name = "hotel_charges",
        .columns = withSyncColumns({
            { .name = "stay_id", .type = ColumnType::Text, .references = "hotel_stays" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // Shown on the folio and carried to the line of the check-out sale.
            { .name = "description", .type = ColumnType::Text },
            // In thousandths of a unit.
            { .name = "quantity", .type = ColumnType::Integer },
            // Price of one unit, tax included.
            { .name = "unit_price", .type = ColumnType::Integer },
            { .name = "tax_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // The folio and the check-out take a stay's charges in this order.
            { .name = "charge_date", .type = ColumnType::DateTime },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            // The check-out sale and its line, written together.
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            { .name = "sale_item_id", .type = ColumnType::Text, .nullable = true, .references = "sale_items" },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            { .name = "cancelled_at", .type = ColumnType::DateTime, .nullable = true },
        }),
        .createdIn = 5,
        .entityName = "hotel_charge",
    });

    // Advance payments taken on a reservation, held until the check-out applies them or a
    // cancellation refunds or keeps them.
    group.tables.push_back({
        .name = "hotel_deposits",
        .columns = withSyncColumns({
            { .name = "reservation_id", .type = ColumnType::Text, .references = "hotel_reservations" },
            // The incoming customer payment that took the deposit.
            { .name = "payment_id", .type = ColumnType::Text, .references = "payments" },
            { .name = "amount", .type = ColumnType::Integer },
            // "held", "applied", "refunded" or "retained".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("held") },
            // The check-out sale it was credited to, or the sale that books a kept deposit.
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            // The outgoing payment that gave the deposit, or its unused part, back.
            { .name = "refund_payment_id", .type = ColumnType::Text, .nullable = true, .references = "payments" },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 5,
        .entityName = "hotel_deposit",
    });

    // Seasonal night prices of an establishment, for one room type or for all of them; switched
    // off rather than removed. The database lets seasons overlap.
    group.tables.push_back({
        .name = "hotel_seasons",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "name", .type = ColumnType::Text },
            // Null: every room type.
            { .name = "room_type", .type = ColumnType::Text, .nullable = true },
            // The first and the last night covered, both included.
            { .name = "start_day", .type = ColumnType::Text },
            { .name = "end_day", .type = ColumnType::Text },
            { .name = "price_per_night", .type = ColumnType::Integer },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 8,
        .entityName = "hotel_season",
    });

    // Each change of room of a guest in house, and how the nights after it are priced. The
    // room a stay began in is known only from the first move.
    group.tables.push_back({
        .name = "hotel_room_moves",
        .columns = withSyncColumns({
            { .name = "reservation_id", .type = ColumnType::Text, .references = "hotel_reservations" },
            { .name = "from_room_id", .type = ColumnType::Text, .references = "hotel_rooms" },
            { .name = "to_room_id", .type = ColumnType::Text, .references = "hotel_rooms" },
            // The first night spent in the new room.
            { .name = "effective_day", .type = ColumnType::Text },
            // True: the later nights keep the price basis in force; false: priced by rate_after.
            { .name = "keep_rate", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            // The fixed nightly rate from the move on, or null for the new room's standard price.
            { .name = "rate_after", .type = ColumnType::Integer, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 8,
        .entityName = "hotel_room_move",
    });

    // --- Reservations and stays ----------------------------------------------------------------

    // The columns of the overlap rules.
    group.statements.push_back({
        .name = "idx_hotel_res_room_dates",
        .sql = "CREATE INDEX idx_hotel_res_room_dates ON hotel_reservations (room_id, check_in, check_out);",
    });
    group.statements.push_back({
        .name = "idx_hotel_res_est_status",
        .sql = "CREATE INDEX idx_hotel_res_est_status ON hotel_reservations (establishment_id, status);",
    });
    // An establishment's live reservations by arrival day: the reservation lists' order.
    group.statements.push_back({
        .name = "idx_hotel_res_est_arrival",
        .sql = "CREATE INDEX IF NOT EXISTS idx_hotel_res_est_arrival ON hotel_reservations (establishment_id, check_in) "
               "WHERE deleted_at IS NULL;",
    });
    group.statements.push_back({
        .name = "idx_hotel_stays_res",
        .sql = "CREATE INDEX idx_hotel_stays_res ON hotel_stays (reservation_id);",
    });
    // The folio and the check-out read the charges of one stay.
    group.statements.push_back({
        .name = "idx_hotel_charges_stay",
        .sql = "CREATE INDEX idx_hotel_charges_stay ON hotel_charges (stay_id);",
    });
    group.statements.push_back({
        .name = "idx_hotel_deposits_res",
        .sql = "CREATE INDEX idx_hotel_deposits_res ON hotel_deposits (reservation_id);",
    });
    // One stay per reservation, soft-deleted stays counted.
    group.statements.push_back({
        .name = "uq_hotel_stay_reservation",
        .sql = "CREATE UNIQUE INDEX uq_hotel_stay_reservation ON hotel_stays (reservation_id);",
    });
    group.statements.push_back({
        .name = "trg_hotel_res_dates",
        .sql = "CREATE TRIGGER trg_hotel_res_dates BEFORE INSERT ON hotel_reservations "
               "WHEN NEW.check_out <= NEW.check_in OR NEW.nightly_rate < 0 OR NEW.expected_amount < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Dates ou tarif de réservation invalides.'); END;",
    });
    // On update only the days are checked; the rate and the amount are the writer's concern.
    group.statements.push_back({
        .name = "trg_hotel_res_dates_upd",
        .sql = "CREATE TRIGGER trg_hotel_res_dates_upd BEFORE UPDATE OF check_in, check_out ON hotel_reservations "
               "WHEN NEW.check_out <= NEW.check_in "
               "BEGIN SELECT RAISE(ABORT, 'Dates de réservation invalides.'); END;",
    });
    // Two live reservations of one room may not share a night: the day ranges are half-open, so
    // a departure day is free for the next arrival.
    group.statements.push_back({
        .name = "trg_hotel_res_overlap",
        .sql = "CREATE TRIGGER trg_hotel_res_overlap BEFORE INSERT ON hotel_reservations "
               "WHEN NEW.status IN ('confirmed', 'checked_in') AND EXISTS ("
               "SELECT 1 FROM hotel_reservations r "
               "WHERE r.room_id = NEW.room_id AND r.id <> NEW.id AND r.deleted_at IS NULL "
               "AND r.status IN ('confirmed', 'checked_in') "
               "AND r.check_in < NEW.check_out AND r.check_out > NEW.check_in) "
               "BEGIN SELECT RAISE(ABORT, 'hotel_overlap: chambre déjà réservée sur ces dates.'); END;",
    });
    group.statements.push_back({
        .name = "trg_hotel_res_overlap_upd",
        .sql = "CREATE TRIGGER trg_hotel_res_overlap_upd "
               "BEFORE UPDATE OF room_id, check_in, check_out, status ON hotel_reservations "
               "WHEN NEW.status IN ('confirmed', 'checked_in') AND EXISTS ("
               "SELECT 1 FROM hotel_reservations r "
               "WHERE r.room_id = NEW.room_id AND r.id <> NEW.id AND r.deleted_at IS NULL "
               "AND r.status IN ('confirmed', 'checked_in') "
               "AND r.check_in < NEW.check_out AND r.check_out > NEW.check_in) "
               "BEGIN SELECT RAISE(ABORT, 'hotel_overlap: chambre déjà réservée sur ces dates.'); END;",
    });
    // From step 16 the night rule checks the writes of this computer only: a reservation made
    // on another computer while the two were apart is written by the synchronisation beside the
    // one held here, and the person is told to move one (restaurant.cpp says how the row being
    // written tells a pulled write from this computer's). The rules keep their names.
    group.statements.push_back({
        .name = "trg_drop_hotel_res_overlap",
        .sql = "DROP TRIGGER IF EXISTS trg_hotel_res_overlap;",
    });
    group.statements.push_back({
        .name = "trg_drop_hotel_res_overlap_upd",
        .sql = "DROP TRIGGER IF EXISTS trg_hotel_res_overlap_upd;",
    });
    group.statements.push_back({
        .name = "trg_hotel_res_overlap_here",
        .sql = "CREATE TRIGGER trg_hotel_res_overlap BEFORE INSERT ON hotel_reservations "
               "WHEN NEW.sync_status IS NOT 'synced' AND NEW.status IN ('confirmed', 'checked_in') AND EXISTS ("
               "SELECT 1 FROM hotel_reservations r "
               "WHERE r.room_id = NEW.room_id AND r.id <> NEW.id AND r.deleted_at IS NULL "
               "AND r.status IN ('confirmed', 'checked_in') "
               "AND r.check_in < NEW.check_out AND r.check_out > NEW.check_in) "
               "BEGIN SELECT RAISE(ABORT, 'hotel_overlap: chambre déjà réservée sur ces dates.'); END;",
    });
    group.statements.push_back({
        .name = "trg_hotel_res_overlap_here_upd",
        .sql = "CREATE TRIGGER trg_hotel_res_overlap_upd "
               "BEFORE UPDATE OF room_id, check_in, check_out, status ON hotel_reservations "
               "WHEN NEW.sync_status IS NOT 'synced' AND NEW.status IN ('confirmed', 'checked_in') AND EXISTS ("
               "SELECT 1 FROM hotel_reservations r "
               "WHERE r.room_id = NEW.room_id AND r.id <> NEW.id AND r.deleted_at IS NULL "
               "AND r.status IN ('confirmed', 'checked_in') "
               "AND r.check_in < NEW.check_out AND r.check_out > NEW.check_in) "
               "BEGIN SELECT RAISE(ABORT, 'hotel_overlap: chambre déjà réservée sur ces dates.'); END;",
    });
    // Checked-out, cancelled and no-show reservations keep their status.
    group.statements.push_back({
        .name = "trg_hotel_res_final",
        .sql = "CREATE TRIGGER trg_hotel_res_final BEFORE UPDATE OF status ON hotel_reservations "
               "WHEN OLD.status IN ('checked_out', 'cancelled', 'no_show') AND NEW.status <> OLD.status "
               "BEGIN SELECT RAISE(ABORT, 'Réservation clôturée : elle ne peut plus changer de statut.'); END;",
    });
    group.statements.push_back({
        .name = "trg_hotel_res_no_delete",
        .sql = "CREATE TRIGGER trg_hotel_res_no_delete BEFORE DELETE ON hotel_reservations "
               "BEGIN SELECT RAISE(ABORT, 'Une réservation ne peut pas être supprimée.'); END;",
    });
    group.statements.push_back({
        .name = "trg_hotel_stays_no_delete",
        .sql = "CREATE TRIGGER trg_hotel_stays_no_delete BEFORE DELETE ON hotel_stays "
               "BEGIN SELECT RAISE(ABORT, 'Un séjour ne peut pas être supprimé.'); END;",
    });
    // A checked-out stay keeps its status, times, sale and reservation.
    group.statements.push_back({
        .name = "trg_hotel_stays_closed",
        .sql = "CREATE TRIGGER trg_hotel_stays_closed "
               "BEFORE UPDATE OF status, actual_check_in, actual_check_out, sale_id, reservation_id ON hotel_stays "
               "WHEN OLD.status = 'checked_out' "
               "BEGIN SELECT RAISE(ABORT, 'Séjour clôturé : il ne peut plus être modifié.'); END;",
    });

    // --- Charges and deposits ------------------------------------------------------------------

    group.statements.push_back({
        .name = "trg_hotel_charges_no_delete",
        .sql = "CREATE TRIGGER trg_hotel_charges_no_delete BEFORE DELETE ON hotel_charges "
               "BEGIN SELECT RAISE(ABORT, 'Une prestation ne peut pas être supprimée : annulez-la.'); END;",
    });
    // Checked on insert only.
    group.statements.push_back({
        .name = "trg_hotel_charges_check",
        .sql = "CREATE TRIGGER trg_hotel_charges_check BEFORE INSERT ON hotel_charges "
               "WHEN NEW.quantity <= 0 OR NEW.unit_price < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Quantité ou prix invalide.'); END;",
    });
    // Billed and cancelled charges are final: neither what was charged nor how it ended changes.
    group.statements.push_back({
        .name = "trg_hotel_charges_frozen",
        .sql = "CREATE TRIGGER trg_hotel_charges_frozen "
               "BEFORE UPDATE OF product_id, quantity, unit_price, tax_rate_bp, sale_id, cancelled_at ON hotel_charges "
               "WHEN OLD.sale_id IS NOT NULL OR OLD.cancelled_at IS NOT NULL "
               "BEGIN SELECT RAISE(ABORT, 'Prestation facturée ou annulée : elle est figée.'); END;",
    });
    group.statements.push_back({
        .name = "trg_hotel_deposits_no_delete",
        .sql = "CREATE TRIGGER trg_hotel_deposits_no_delete BEFORE DELETE ON hotel_deposits "
               "BEGIN SELECT RAISE(ABORT, 'Un acompte ne peut pas être supprimé.'); END;",
    });
    // Checked on insert only.
    group.statements.push_back({
        .name = "trg_hotel_deposits_amount",
        .sql = "CREATE TRIGGER trg_hotel_deposits_amount BEFORE INSERT ON hotel_deposits "
               "WHEN NEW.amount <= 0 "
               "BEGIN SELECT RAISE(ABORT, 'Montant d''acompte invalide.'); END;",
    });
    // A deposit leaves "held" once; the stored status alone decides.
    group.statements.push_back({
        .name = "trg_hotel_deposits_final",
        .sql = "CREATE TRIGGER trg_hotel_deposits_final "
               "BEFORE UPDATE OF status, amount, payment_id, sale_id, refund_payment_id ON hotel_deposits "
               "WHEN OLD.status <> 'held' "
               "BEGIN SELECT RAISE(ABORT, 'Acompte déjà imputé, remboursé ou conservé.'); END;",
    });

    // --- Seasons and room moves ----------------------------------------------------------------

    // The seasons of an establishment in the order of their first night, for the night pricing.
    group.statements.push_back({
        .name = "idx_hotel_seasons_est",
        .sql = "CREATE INDEX idx_hotel_seasons_est ON hotel_seasons (establishment_id, start_day, end_day);",
    });
    group.statements.push_back({
        .name = "trg_hotel_seasons_values",
        .sql = "CREATE TRIGGER trg_hotel_seasons_values BEFORE INSERT ON hotel_seasons "
               "WHEN NEW.end_day < NEW.start_day OR NEW.price_per_night < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Saison invalide.'); END;",
    });
    // Switching a season on or off, or renaming it, assigns none of these and is not checked.
    group.statements.push_back({
        .name = "trg_hotel_seasons_values_upd",
        .sql = "CREATE TRIGGER trg_hotel_seasons_values_upd "
               "BEFORE UPDATE OF start_day, end_day, price_per_night ON hotel_seasons "
               "WHEN NEW.end_day < NEW.start_day OR NEW.price_per_night < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Saison invalide.'); END;",
    });
    // The moves of one reservation in the order they take effect.
    group.statements.push_back({
        .name = "idx_hotel_moves_res",
        .sql = "CREATE INDEX idx_hotel_moves_res ON hotel_room_moves (reservation_id, effective_day);",
    });
    // A move's own columns never change; its synchronised-row columns stay writable, so that the
    // synchronisation can mark it as sent.
    group.statements.push_back({
        .name = "trg_hotel_moves_immutable",
        .sql = "CREATE TRIGGER trg_hotel_moves_immutable "
               "BEFORE UPDATE OF reservation_id, from_room_id, to_room_id, effective_day, keep_rate, rate_after, user_id "
               "ON hotel_room_moves "
               "BEGIN SELECT RAISE(ABORT, 'Un changement de chambre ne se modifie pas.'); END;",
    });
    group.statements.push_back({
        .name = "trg_hotel_moves_no_delete",
        .sql = "CREATE TRIGGER trg_hotel_moves_no_delete BEFORE DELETE ON hotel_room_moves "
               "BEGIN SELECT RAISE(ABORT, 'Un changement de chambre ne peut pas être supprimé.'); END;",
    });

    // Whether a document number is already held, looked up by the numbering before it draws one:
    // a keyed look-up, not a walk over the documents.
    group.statements.push_back({
        .name = "idx_hotel_reservations_reservation_number",
        .sql = "CREATE INDEX IF NOT EXISTS idx_hotel_reservations_reservation_number ON hotel_reservations (establishment_id, reservation_number);",
    });
    return group;
}
