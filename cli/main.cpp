// pendulum-plot: the window's run without a window, and the study commands.
#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pendulum/cli/command_line.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/exit_status.h"
#include "pendulum/cli/standard_streams.h"
#include "pendulum/cli/temporary_file.h"
#include "pendulum/cli/terminal_text.h"
#include "pendulum_version.h"

namespace pendulum {
namespace {

// Qt's own diagnostics (such as a missing runtime directory) would mix with
// the run's message on standard error; only its errors get through.
void KeepQtQuiet(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        ReportToolMessage(message.toStdString());
}

// Text needs a GUI application for its fonts, but no display. Qt would also
// take options such as -platform out of the arguments, which belong to the
// fields here, so it sees only the program name.
class GuiWithoutDisplay {
public:
    explicit GuiWithoutDisplay(char* programName) : argv_{programName, nullptr}
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(KeepQtQuiet);
        application_.emplace(argc_, argv_);
    }

private:
    int argc_ = 1;
    char* argv_[2];
    std::optional<QGuiApplication> application_;
};

int Main(int argc, char** argv)
{
    const std::vector<std::string> all(argv + 1, argv + argc);
    std::span<const std::string> arguments(all);
    const CommandDescriptor* command = nullptr;
    if (!arguments.empty())
        command = CommandNamed(arguments.front());
    if (command)
        arguments = arguments.subspan(1);
    else
        command = &PlainRunCommand();

    std::string usageError;
    const std::optional<CommandArguments> parsed = ParseCommandLine(*command, arguments, usageError);
    if (!parsed) {
        ReportUsageError(usageError, CommandPath(*command));
        return kExitUsage;
    }
    if (parsed->help) {
        std::fputs(CommandHelp(*command).c_str(), stdout);
        return 0;
    }
    if (parsed->version) {
        std::fputs("pendulum-plot " PENDULUM_VERSION_TEXT "\n", stdout);
        return 0;
    }
    // Qt's application, with its platform and fonts, only for a picture:
    // nothing else a command does needs it, and it costs a run some 20 ms.
    std::optional<GuiWithoutDisplay> gui;
    if (parsed->plotAreaPngFile || !parsed->figureFiles.empty() || parsed->inputFile)
        gui.emplace(argv[0]);
    return command->run(*parsed);
}

}  // namespace
}  // namespace pendulum

int main(int argc, char** argv)
{
    using namespace pendulum;
    HoldClosedStandardStreams();
    PrepareSignalsForOutputs();
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        // Outputs not yet complete are gone with their objects.
        ReportToolMessage("out of memory");
        return kExitOutOfMemory;
    }
}
