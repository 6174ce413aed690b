#pragma once

// Starts the built pendulum-plot as a user would and collects what it wrote.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <unistd.h>

namespace pendulum {

// Set by the test program's main from its first argument.
inline QString toolPath;

struct ToolResult {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    QJsonObject Summary() const
    {
        EXPECT_TRUE(standardOutput.endsWith('\n'));
        EXPECT_EQ(standardOutput.count('\n'), 1) << standardOutput.toStdString();
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(standardOutput, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << standardOutput.toStdString();
        return document.object();
    }
};

inline constexpr int kToolTimeoutMilliseconds = 900000;

// A command that starts the tool in other circumstances, such as
// {"taskset", "-c", "0"}: the tool's path and arguments follow it.
using Wrapper = QStringList;

// As an ordinary user: CI runs as root, whom no file permission stops.
inline Wrapper AsOrdinaryUser()
{
    if (geteuid() != 0)
        return {};
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

// Whether AsOrdinaryUser works here: a container may deny root setuid.
inline bool CanRunAsOrdinaryUser()
{
    const Wrapper wrapper = AsOrdinaryUser();
    return wrapper.isEmpty() || QProcess::execute(wrapper.front(), wrapper.mid(1) + QStringList{"true"}) == 0;
}

// Without a display and with neutral regional settings unless told otherwise,
// and without the platform the tests themselves run on: the tool has to
// choose the offscreen platform itself.
inline void StartTool(QProcess& process, const QStringList& arguments, const QString& locale = "C",
                      const Wrapper& wrapper = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANG", "LC_NUMERIC", "LANGUAGE"})
        environment.remove(name);
    environment.insert("LC_ALL", locale);
    process.setProcessEnvironment(environment);
    if (wrapper.isEmpty())
        process.start(toolPath, arguments);
    else
        process.start(wrapper.front(), wrapper.mid(1) + QStringList{toolPath} + arguments);
}

// guard: how long a run may take before it counts as hung, for runs that
// must end at once (a refusal, a failure) but would hang without their fix.
inline ToolResult RunTool(const QStringList& arguments, const QString& locale = "C", const Wrapper& wrapper = {},
                          int guard = kToolTimeoutMilliseconds)
{
    QProcess process;
    StartTool(process, arguments, locale, wrapper);
    // A guard against a hang, not a time limit: the sanitized build runs the
    // longer sweeps several times slower than Release. A child that does not
    // finish is a failure, never an exit status of 0.
    if (!process.waitForFinished(guard)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "pendulum-plot did not finish: " << arguments.join(' ').toStdString();
        return {-1, process.readAllStandardOutput(), process.readAllStandardError()};
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace pendulum
