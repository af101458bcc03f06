/*
 * Builds a self-contained CUPS tree in one folder, writes its two configuration files, starts
 * cupsd on them and polls the port until it accepts a connection. The queue methods then work by
 * running the standard CUPS command-line tools against that address, so they need a constructed
 * scheduler, and a queue must have been added before it can be stopped, held or made to reject.
 * Failures on the way surface as std::runtime_error, with the tool's or the scheduler's output
 * where there is some.
 */
#include "support/loopback/loopback_cups_scheduler.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <grp.h>
#include <unistd.h>

#include <stdexcept>

namespace {

// A short write counts as a failure, like a file that cannot be opened. The permissions are set
// explicitly afterwards, so the final mode does not depend on the process's umask.
void writeFile(const QString& path, const QByteArray& content, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        throw std::runtime_error(("cannot write " + path).toStdString());
    file.close();
    file.setPermissions(permissions);
}

// Listening on port 0 makes the system pick a port. The probe closes when it goes out of scope,
// which releases the number for cupsd to bind.
int freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free loopback port");
    return probe.serverPort();
}

QString executable(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    // The sbin folders are often missing from an ordinary user's PATH, so they are tried second.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    if (path.isEmpty())
        throw std::runtime_error((name + " is not installed (Debian packages cups-daemon and cups-client)").toStdString());
    return path;
}

// A minimal driver description whose only filter hands raw jobs on unchanged: the scheduler
// writes a raw queue's job to a file device only through a filter, and the stock filters are
// not part of the scheduler's package.
const char* passThroughDriver = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "RAWFILE.PPD"
*Manufacturer: "Test"
*Product: "(Raw file)"
*ModelName: "Raw file"
*ShortNickName: "Raw file"
*NickName: "Raw file"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*cupsFilter: "application/vnd.cups-raw 0 passthrough"
*OpenUI *PageSize: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: ""
*CloseUI: *PageSize
*DefaultImageableArea: A4
*ImageableArea A4: "0 0 595 842"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
)ppd";

} // namespace

LoopbackCupsScheduler::LoopbackCupsScheduler(const QString& folder)
    : m_folder(QDir(folder).absolutePath())
{
    // Looked up first, so a machine without cupsd throws before any folder is created.
    const QString cupsd = executable(QStringLiteral("cupsd"));
    QDir root(m_folder);
    // mkpath creates missing parents as well, so the root folder and "bin" come into being here
    // too.
    for (const char* sub : { "conf", "spool", "cache", "state", "tmp", "log", "bin/filter" })
        root.mkpath(QString::fromLatin1(sub));
    // The scheduler's helpers run as an unprivileged user when the tests run as root: the
    // folders they pass through must be readable by others.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const QString& path : { m_folder, root.filePath(QStringLiteral("bin")), root.filePath(QStringLiteral("bin/filter")),
                                 root.filePath(QStringLiteral("conf")), root.filePath(QStringLiteral("tmp")) })
        QFile::setPermissions(path, open);
    // ServerBin points at this private "bin", so the system's daemon and backend programs have to
    // be reachable from it. Only the filter folder is real, and it holds just the pass-through.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), root.filePath(QStringLiteral("bin/daemon")));
    QFile::link(QStringLiteral("/usr/lib/cups/backend"), root.filePath(QStringLiteral("bin/backend")));
    // CUPS gives a filter the job's file name as its sixth argument, or the data on standard input
    // when there is none; the script handles both.
    writeFile(root.filePath(QStringLiteral("bin/filter/passthrough")),
              "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; else exec cat; fi\n", open);
    writeFile(root.filePath(QStringLiteral("conf/rawfile.ppd")), passThroughDriver,
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    m_port = freeLoopbackPort();
    // With no authentication type and /admin open, the tools can add and change queues without a
    // password prompt. The scheduler listens on the loopback address only.
    const QByteArray schedulerConf = QStringLiteral(R"(Listen 127.0.0.1:%1
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
)").arg(m_port).toUtf8();
    const group* primaryGroup = getgrgid(getgid());
    // getgrgid gives null when the group id has no entry in the group database, and "root" stands
    // in then.
    const QString systemGroup = primaryGroup ? QString::fromLocal8Bit(primaryGroup->gr_name) : QStringLiteral("root");
    // FileDevice must be on for queues to accept file: devices. The two-argument arg() replaces
    // both markers in one pass, so a percent sequence in the folder's path is not expanded again.
    const QByteArray filesConf = QStringLiteral(R"(FileDevice Yes
ServerRoot %1/conf
RequestRoot %1/spool
CacheDir %1/cache
StateDir %1/state
TempDir %1/tmp
ErrorLog %1/log/error_log
AccessLog %1/log/access_log
PageLog %1/log/page_log
Printcap %1/state/printcap
ServerBin %1/bin
DataDir /usr/share/cups
SystemGroup %2
)").arg(m_folder, systemGroup).toUtf8();
    const QFile::Permissions config = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    writeFile(root.filePath(QStringLiteral("conf/cupsd.conf")), schedulerConf, config);
    writeFile(root.filePath(QStringLiteral("conf/cups-files.conf")), filesConf, config);

    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // With -f cupsd stays in the foreground, so m_process is the scheduler itself and not a parent
    // that forks and exits. The -c and -s options replace the system's configuration files.
    m_process.start(cupsd, { QStringLiteral("-f"), QStringLiteral("-c"), root.filePath(QStringLiteral("conf/cupsd.conf")),
                             QStringLiteral("-s"), root.filePath(QStringLiteral("conf/cups-files.conf")) });
    if (!m_process.waitForStarted(10000))
        throw std::runtime_error(("cupsd does not start: " + m_process.errorString()).toStdString());

    // A started process is not yet a listening one. Each round allows 200 ms for a connection and
    // then pauses 50 ms, for 20 seconds in all.
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!deadline.hasExpired()) {
        if (m_process.state() != QProcess::Running) {
            QFile log(root.filePath(QStringLiteral("log/error_log")));
            log.open(QIODevice::ReadOnly);
            throw std::runtime_error(("cupsd stopped: " + m_process.readAll() + log.readAll()).toStdString());
        }
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(200))
            return;
        QThread::msleep(50);
    }
    // The destructor does not run for a constructor that throws, so the child is ended here.
    m_process.kill();
    m_process.waitForFinished(5000);
    throw std::runtime_error("cupsd does not listen on its port");
}

LoopbackCupsScheduler::~LoopbackCupsScheduler()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // cupsd first gets ten seconds to shut down by itself and is killed only after that.
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString LoopbackCupsScheduler::server() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

void LoopbackCupsScheduler::addFileQueue(const QString& name, const QString& path)
{
    runTool(QStringLiteral("lpadmin"),
            { QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
              QStringLiteral("file://") + QDir(path).absolutePath(), QStringLiteral("-P"),
              QDir(m_folder).filePath(QStringLiteral("conf/rawfile.ppd")) });
}

void LoopbackCupsScheduler::stopQueue(const QString& name)
{
    runTool(QStringLiteral("cupsdisable"), { name });
}

void LoopbackCupsScheduler::rejectJobs(const QString& name)
{
    runTool(QStringLiteral("cupsreject"), { name });
}

void LoopbackCupsScheduler::holdNewJobs(const QString& name)
{
    // This changes a default of the queue, so it applies to jobs that do not set their own hold
    // option.
    runTool(QStringLiteral("lpadmin"), { QStringLiteral("-p"), name, QStringLiteral("-o"),
                                         QStringLiteral("job-hold-until-default=indefinite") });
}

void LoopbackCupsScheduler::stopNewJobs(const QString& name)
{
    // Only the device is replaced and the driver stays. The constructor never creates the "absent"
    // folder, and creating it would defeat this method.
    runTool(QStringLiteral("lpadmin"), { QStringLiteral("-p"), name, QStringLiteral("-v"),
                                         QStringLiteral("file://") + QDir(m_folder).filePath(QStringLiteral("absent/absent.prn")) });
}

void LoopbackCupsScheduler::runTool(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The -h option comes ahead of the tool's own arguments and directs it to this scheduler
    // instead of the machine's default one.
    process.start(executable(tool), QStringList { QStringLiteral("-h"), server() } + arguments);
    // The first test covers a tool that never started as well as one still running after 30
    // seconds.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error((tool + QStringLiteral(" refused ") + arguments.join(u' ') + QStringLiteral(": ")
                                  + QString::fromLocal8Bit(process.readAll()))
                                     .toStdString());
}
