#include "cli/command_outputs.h"

#include <QBuffer>
#include <QByteArray>

#include <cstdio>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "cli/exit_status.h"
#include "cli/terminal_text.h"

namespace pendulum {
namespace {

void ReportToolMessage(const std::string& message) { std::fprintf(stderr, "pendulum-plot: %s\n", message.c_str()); }

}  // namespace

std::optional<int> CommandOutputs::Open(const std::optional<std::string>& csvPath,
                                        const std::optional<std::string>& pngPath)
{
    // The PNG is always a file; "-" sends only the CSV to standard output.
    const std::optional<std::string> png =
        pngPath ? std::optional<std::string>(*pngPath == "-" ? "./-" : *pngPath) : std::nullopt;
    std::vector<std::string> paths;
    if (csvPath)
        paths.push_back(*csvPath);
    if (png)
        paths.push_back(*png);
    if (const auto same = SameOutputTwice(paths)) {
        ReportToolMessage(*same);
        return kExitUsage;
    }
    try {
        if (csvPath)
            csv_ = std::make_unique<OutputFile>(*csvPath, "CSV");
        if (png)
            png_ = std::make_unique<OutputFile>(*png, "PNG");
    } catch (const OutputFailure& failure) {
        ReportToolMessage(failure.what());
        return kExitOutputFailed;
    }
    return std::nullopt;
}

int CommandOutputs::Finish(const CommandEnd& end, const std::function<QImage()>& image)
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
    // failed is gone.
    const auto keep = [&status](const std::function<void()>& write) {
        try {
            write();
        } catch (const OutputFailure& failure) {
            ReportToolMessage(failure.what());
            status = kExitOutputFailed;
        }
    };
    if (csv_ && !end.outputError)
        keep([this] { csv_->Commit(); });
    if (png_) {
        keep([&] {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (!image().save(&buffer, "PNG"))
                throw OutputFailure("cannot encode PNG file '" + png_->Path() + "'");
            png_->Write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
            png_->Commit();
        });
    }
    return status;
}

bool CommandOutputs::WriteSummary(const std::string& line) const
{
    if (CsvToStandardOutput())
        return true;
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size() && std::fflush(stdout) == 0;
}

}  // namespace pendulum
