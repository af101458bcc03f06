#pragma once

// A stand-in server written in Python and run on the system's interpreter as a child process:
// it prints "PORT <n>" once it listens on 127.0.0.1, then answers one JSON command a line on its
// standard input with one JSON line on its standard output. Closing its input stops it.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

class LoopbackScript final
{
public:
    // Starts `script` with `arguments` and waits until it listens. Throws std::runtime_error with
    // the script's own output when it does not start; `name` says which server in that message.
    LoopbackScript(const QString& name, const QString& script, const QStringList& arguments = {});
    ~LoopbackScript();

    LoopbackScript(const LoopbackScript&) = delete;
    LoopbackScript& operator=(const LoopbackScript&) = delete;

    int port() const { return m_port; }
    // Sends one command and returns the server's answer.
    nlohmann::json command(const nlohmann::json& command);

private:
    QString m_name;
    QProcess m_process;
    int m_port = 0;
};
