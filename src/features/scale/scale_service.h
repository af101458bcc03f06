#pragma once

// The till scale of this computer: its settings, kept in `app_settings` under "scale:" and the
// computer's id for the whole installation (never synchronised), and the weighing.
//
// Weighing (readScaleSync): the port is opened, read for at most 3 s of the program's steady
// clock (no read waits past them) until a stable closed frame comes, in request mode after sending the command before each
// read, and closed in every case. What comes before the first frame end is dropped: the port may
// open in the middle of a frame. It blocks: callers run it on the background worker, never on the
// interface thread.

#include "features/scale/scale_frame.h"
#include "features/scale/scale_settings.h"

#include "core/database/generated/catalog_tables.h"

#include <QString>

class AppDatabase;

class ScaleService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit ScaleService(AppDatabase& database);

    static QString _key(const QString& computerId);

    // The computer's settings; the defaults (scale off) when none is stored, or when the stored
    // value is not JSON or not of the settings' shape (the next save replaces it).
    ScaleSettings load(const QString& computerId);
    // No permission and no audit entry: the settings screen offers it to those who may.
    void save(const QString& computerId, const ScaleSettings& settings);

    // A stable weight above 0. Refuses a scale that is off ("Aucune balance n'est raccordée à ce
    // poste (Paramètres → Balance).") without touching any port, a weight of 0 or less ("Poids
    // nul : posez l'article sur la balance."), and whatever readScaleSync refuses. Blocking.
    static ScaleReading weigh(const ScaleSettings& settings);

    // True when the product's unit has the symbol "kg", in any case.
    bool soldByTheKilogram(const Product& product);

private:
    AppDatabase& m_database;
};

// One weighing over the serial port. Refuses with the port's own refusals; "La balance ne répond
// plus sur {a}." when the scale sent something and then fell silent for a second or more before
// the 3 s were out (a pulled cable, a frame stopped in its middle); otherwise "Poids instable :
// attendez que la balance soit immobile." when only unstable frames came, and "La balance ne
// répond pas sur {a} : vérifiez le câble, le port et la vitesse." when nothing usable came ({a}
// the stored port name).
ScaleReading readScaleSync(const ScaleSettings& settings);

// What a weighing talks to: the serial connection, or a test's stand-in.
class ScaleLine
{
public:
    virtual ~ScaleLine() = default;
    // What arrives within `waitMs` milliseconds (0: only what is already there), ending early
    // after a frame's end. Never throws.
    virtual QByteArray read(qint64 waitMs) = 0;
    virtual void write(const QByteArray& bytes) = 0;
    virtual void close() = 0;
};

// The weighing itself over an open line, with readScaleSync's results and refusals. The 3 s are
// counted on SystemClock::steadyMSecs from the call: each read waits at most 400 ms and never past
// them, and at the deadline what the line already holds is taken once without waiting (a worker
// kept back by a busy computer still gets the frame that came in time), so it ends at 3 s.
ScaleReading readScaleFrom(const ScaleSettings& settings, ScaleLine& line);
