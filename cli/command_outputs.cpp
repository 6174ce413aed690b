#include "pendulum/cli/command_outputs.h"

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "pendulum/cli/exit_status.h"
#include "pendulum/cli/figure_formats.h"
#include "pendulum/cli/standard_streams.h"
#include "pendulum/cli/terminal_text.h"

namespace pendulum {

std::optional<int> CommandOutputs::Open(const std::optional<std::string>& csvPath,
                                        const std::optional<std::string>& pngPath,
                                        const std::map<std::string_view, std::string>& figurePaths,
                                        const std::optional<std::string>& inputPath)
{
    // A picture is always a file; "-" sends only the CSV to standard output.
    const auto asFile = [](const std::string& path) { return path == "-" ? std::string("./-") : path; };
    const std::optional<std::string> png = pngPath ? std::optional(asFile(*pngPath)) : std::nullopt;
    std::vector<std::pair<const FigureFormat*, std::string>> figures;
    for (const FigureFormat& format : FigureFormats()) {
        if (const auto path = figurePaths.find(format.option); path != figurePaths.end())
            figures.emplace_back(&format, asFile(path->second));
    }
    std::vector<std::string> paths;
    for (const std::optional<std::string>& path : {csvPath, png}) {
        if (path)
            paths.push_back(*path);
    }
    for (const auto& figure : figures)
        paths.push_back(figure.second);
    if (const auto same = SameFileTwice(paths, inputPath)) {
        ReportToolMessage(*same);
        return kExitUsage;
    }
    try {
        if (csvPath)
            csv_ = std::make_unique<OutputFile>(*csvPath, "CSV");
        if (png)
            png_ = std::make_unique<OutputFile>(*png, "PNG");
        for (const auto& [format, path] : figures)
            figures_.emplace_back(format, std::make_unique<OutputFile>(path, std::string(format->name)));
    } catch (const OutputFailure& failure) {
        ReportToolMessage(failure.what());
        return kExitOutputFailed;
    }
    return std::nullopt;
}

int CommandOutputs::EndAndCommitCsv(CommandEnd& end)
{
    int status = kExitCompleted;
    if (end.outputError) {
        ReportToolMessage(*end.outputError);
        status = kExitOutputFailed;
    } else if (end.runError) {
        // Written whole, NUL bytes included, unless a terminal would act on
        // what a quoted field text holds; the JSON keeps the text as it is.
        const std::string message = isatty(fileno(stderr)) ? TerminalSafeText(*end.runError) : *end.runError;
        std::fwrite(message.data(), 1, message.size(), stderr);
        std::fputc('\n', stderr);
        status = kExitRunFailed;
    }
    // What was produced is kept, a failed run's included; an output that
    // failed is gone, and so is a failed run's CSV that got nothing, which
    // must not replace a file of the same name with an empty one.
    if (csv_ && !end.outputError && (!end.runError || csv_->Written() || csv_->IsStandardOutput())) {
        try {
            csv_->Commit();
        } catch (const OutputFailure& failure) {
            ReportOutputFailure(end, failure, status);
        }
    }
    return status;
}

void CommandOutputs::ReportOutputFailure(CommandEnd& end, const OutputFailure& failure, int& status)
{
    ReportToolMessage(failure.what());
    status = kExitOutputFailed;
    // The summary names the first output that failed: a status of 3 never
    // comes with "error":null.
    if (!end.outputError)
        end.outputError = failure.what();
}

void CommandOutputs::WritePicture(OutputFile& file, CommandEnd& end, int& status,
                                  const std::function<std::optional<QByteArray>()>& bytes)
{
    try {
        const std::optional<QByteArray> encoded = bytes();
        if (!encoded || encoded->isEmpty())
            throw OutputFailure("cannot encode " + file.Kind() + " file '" + file.Path() + "'");
        file.Write(std::string_view(encoded->constData(), static_cast<std::size_t>(encoded->size())));
        file.Commit();
    } catch (const OutputFailure& failure) {
        ReportOutputFailure(end, failure, status);
    }
}

int CommandOutputs::Finish(CommandEnd& end, const std::function<QImage()>& image)
{
    int status = EndAndCommitCsv(end);
    if (png_)
        WritePicture(*png_, end, status, [&image] { return PngBytes(image()); });
    return status;
}

int CommandOutputs::FinishWithFigure(CommandEnd& end, const std::function<StudyFigure()>& figure)
{
    int status = EndAndCommitCsv(end);
    if (figures_.empty())
        return status;
    const StudyFigure drawn = figure();
    for (const auto& figureFile : figures_) {
        const FigureFormat* format = figureFile.first;
        WritePicture(*figureFile.second, end, status, [&drawn, format] { return format->write(drawn); });
    }
    return status;
}

bool CommandOutputs::WriteSummary(const std::string& line) const
{
    if (CsvToStandardOutput())
        return true;
    errno = 0;
    if (!StandardOutputWasClosed() && std::fwrite(line.data(), 1, line.size(), stdout) == line.size() &&
        std::fflush(stdout) == 0)
        return true;
    // Said on standard error, as for every other output: a status of 3
    // never comes without its reason.
    const int error = StandardOutputWasClosed() ? EBADF : errno != 0 ? errno : EIO;
    ReportToolMessage("cannot write the summary to standard output: " + std::generic_category().message(error));
    return false;
}

}  // namespace pendulum
