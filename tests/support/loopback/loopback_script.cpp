/*
 * Runs a helper script as a child process and talks to it in lines: the first line it prints
 * announces its port, then each JSON command written gets one JSON line back. Commands are
 * strictly one at a time, since a reply carries nothing here to match it to its command.
 */
#include "support/loopback/loopback_script.h"

#include <stdexcept>

LoopbackScript::LoopbackScript(const QString& name, const QString& script, const QStringList& arguments)
    : m_name(name)
{
    m_process.start(QStringLiteral(OSTREL_TEST_PYTHON), QStringList { script } + arguments);
    QByteArray output;
    // A generous guard, never an assertion on time: the interpreter starts slowly on a busy machine.
    while (!output.contains('\n') && m_process.waitForReadyRead(30000))
        output += m_process.readAllStandardOutput();
    const QByteArray line = output.trimmed();
    if (!line.startsWith("PORT ")) {
        m_process.kill();
        m_process.waitForFinished();
        throw std::runtime_error("the loopback " + m_name.toStdString() + " did not start: " + output.toStdString()
                                 + m_process.readAllStandardError().toStdString());
    }
    // "PORT 43210" loses its first five characters and leaves 43210.
    m_port = line.mid(5).toInt();
}

LoopbackScript::~LoopbackScript()
{
    // Closing its input signals the end to the script, which has five seconds to exit.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

nlohmann::json LoopbackScript::command(const nlohmann::json& command)
{
    // dump() without indentation escapes line breaks inside strings, so the newline ends exactly
    // one command.
    m_process.write(QByteArray::fromStdString(command.dump()) + '\n');
    m_process.waitForBytesWritten(5000);
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(30000))
            throw std::runtime_error("the loopback " + m_name.toStdString() + " did not answer");
        reply += m_process.readLine();
    }
    return nlohmann::json::parse(reply.toStdString());
}
