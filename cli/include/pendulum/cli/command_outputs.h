#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pendulum/cli/figure_formats.h"
#include "pendulum/cli/output_file.h"
#include "pendulum/cli/study_figure.h"

namespace pendulum {

// How a command ended: the run's error (the error box's text) or the output
// failure that stopped it, if any.
struct CommandEnd {
    std::optional<std::string> runError;
    std::optional<std::string> outputError;

    // The "error" of the JSON summary.
    const std::optional<std::string>& Error() const { return outputError ? outputError : runError; }
};

// The CSV and picture outputs of any pendulum-plot command, with the steps
// all commands share: check and open them all before computing, keep what was
// produced, report failures on standard error, write the JSON line.
class CommandOutputs {
public:
    // Checks that the outputs differ, from each other and from the input
    // file a command reads, and opens them. On failure, reports it and
    // returns the exit status.
    // pngPath is an image's (Finish), figurePaths a study figure's files by
    // their format's option (FinishWithFigure).
    std::optional<int> Open(const std::optional<std::string>& csvPath, const std::optional<std::string>& pngPath,
                            const std::map<std::string_view, std::string>& figurePaths = {},
                            const std::optional<std::string>& inputPath = std::nullopt);

    OutputFile* Csv() const { return csv_.get(); }
    bool CsvToStandardOutput() const { return csv_ && csv_->IsStandardOutput(); }

    // Reports the end on standard error, commits the CSV, writes the PNG from
    // image(), and gives the exit status. An output that fails now goes into
    // end, for the summary.
    int Finish(CommandEnd& end, const std::function<QImage()>& image);
    // The same with the figure() of a study command in every format asked
    // for; figure() is called once, and only when a picture is wanted.
    int FinishWithFigure(CommandEnd& end, const std::function<StudyFigure()>& figure);

    // The JSON summary on standard output, unless the CSV went there.
    // Returns false, with the reason on standard error, when it could not be
    // written.
    bool WriteSummary(const std::string& line) const;

private:
    // Reports the end and commits the CSV; returns the exit status so far.
    int EndAndCommitCsv(CommandEnd& end);
    // Reports an output that failed at the end, sets the status and, for the
    // first, the end's output error.
    static void ReportOutputFailure(CommandEnd& end, const OutputFailure& failure, int& status);
    // Writes and commits one picture output; a failure is reported.
    static void WritePicture(OutputFile& file, CommandEnd& end, int& status,
                             const std::function<std::optional<QByteArray>()>& bytes);

    std::unique_ptr<OutputFile> csv_;
    std::unique_ptr<OutputFile> png_;
    // In the order of the formats' table.
    std::vector<std::pair<const FigureFormat*, std::unique_ptr<OutputFile>>> figures_;
};

}  // namespace pendulum
