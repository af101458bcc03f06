#pragma once

// A private CUPS scheduler on 127.0.0.1 for the tests: Debian's cupsd started as a child process
// on a free port, with its configuration, spool, cache, state and logs in a folder of the test.
// Queues print to files (FileDevice), through a pass-through filter, so a test reads back the
// exact bytes a job delivered. Point libcups at it with CUPS_SERVER=server().

#include <QProcess>
#include <QString>
#include <QStringList>

class LoopbackCupsScheduler final
{
public:
    // Starts the scheduler in `folder` (created when missing) and waits until it listens.
    // Throws std::runtime_error with the scheduler's own words when it cannot start (no cupsd
    // on the machine, a refused configuration…): callers skip with that message.
    explicit LoopbackCupsScheduler(const QString& folder);
    // Stops the scheduler and waits for it.
    ~LoopbackCupsScheduler();

    int port() const { return m_port; }
    // "127.0.0.1:<port>".
    QString server() const;

    // Adds an enabled queue `name` whose device is the file `path` (written by each job, replacing
    // it). Throws std::runtime_error with lpadmin's output when the queue is refused.
    void addFileQueue(const QString& name, const QString& path);
    // Stops the queue (cupsdisable): it keeps the jobs it is given without printing them.
    void stopQueue(const QString& name);
    // Makes the queue refuse new jobs (cupsreject).
    void rejectJobs(const QString& name);
    // Holds every new job of the queue until released by hand (job-hold-until "indefinite"):
    // the scheduler takes the job and keeps it held.
    void holdNewJobs(const QString& name);
    // Makes the scheduler stop every job the queue is given while the queue itself stays idle and
    // accepting: its device becomes a file in a folder that does not exist, which the scheduler
    // cannot open ("Stopping job because the scheduler could not open the output file").
    void stopNewJobs(const QString& name);

private:
    // Runs one of the scheduler's administration tools against it; throws with its output when
    // it fails.
    void runTool(const QString& tool, const QStringList& arguments);

    QString m_folder;
    QProcess m_process;
    int m_port = 0;
};
