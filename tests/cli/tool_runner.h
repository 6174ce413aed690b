#pragma once

// Starts the built pendulum-plot as a user would and collects what it wrote.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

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

// Without a display and with neutral regional settings unless told otherwise,
// and without the platform the tests themselves run on: the tool has to
// choose the offscreen platform itself.
inline void StartTool(QProcess& process, const QStringList& arguments, const QString& locale = "C")
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "LANG", "LC_NUMERIC", "LANGUAGE"})
        environment.remove(name);
    environment.insert("LC_ALL", locale);
    process.setProcessEnvironment(environment);
    process.start(toolPath, arguments);
}

inline ToolResult RunTool(const QStringList& arguments, const QString& locale = "C")
{
    QProcess process;
    StartTool(process, arguments, locale);
    // A guard against a hang, not a time limit: the sanitized build runs the
    // longer sweeps several times slower than Release. A child that does not
    // finish is a failure, never an exit status of 0.
    if (!process.waitForFinished(kToolTimeoutMilliseconds)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "pendulum-plot did not finish: " << arguments.join(' ').toStdString();
        return {-1, process.readAllStandardOutput(), process.readAllStandardError()};
    }
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

}  // namespace pendulum
