// "pendulum-plot render": a map's or a basin's picture from its CSV alone.

#include <QFile>

#include <optional>
#include <string>
#include <vector>

#include "pendulum/cli/command_options.h"
#include "pendulum/cli/command_outputs.h"
#include "pendulum/cli/command_table.h"
#include "pendulum/cli/exit_status.h"
#include "pendulum/cli/grid_figure.h"
#include "pendulum/cli/terminal_text.h"

namespace pendulum {
namespace {

// Reads the grid back from the CSV and hands its figure to the outputs. A file that cannot be
// opened and a CSV that ReadGridCsv rejects both end with kExitRunFailed; a failure to open the
// outputs returns the status that Open gives.
int Render(const CommandArguments& arguments)
{
    // Dereferenced without a test: the input file must be present before run is called.
    const std::string& input = *arguments.inputFile;
    QFile file(QString::fromStdString(input));
    if (!file.open(QIODevice::ReadOnly)) {
        ReportToolMessage("cannot read '" + input + "': " + file.errorString().toStdString());
        return kExitRunFailed;
    }
    // Opened before the CSV is read, which can be long: it streams, and a
    // picture on the CSV itself is refused before anything is written.
    CommandOutputs outputs;
    // The first argument is where a study passes its CSV output; a render writes none.
    if (const std::optional<int> failed = outputs.Open(std::nullopt, std::nullopt, arguments.figureFiles, input))
        return *failed;
    std::string error;
    const std::optional<GridPicture> picture = ReadGridCsv(file, error);
    if (!picture) {
        ReportToolMessage("'" + input + "': " + error);
        return kExitRunFailed;
    }
    CommandEnd end;
    return outputs.FinishWithFigure(end, [&] {
        StudyFigure figure = picture->Figure();
        // Without --size the picture keeps the size that Figure gave it.
        if (arguments.figureSize)
            figure.size = QSize(arguments.figureSize->width, arguments.figureSize->height);
        return figure;
    });
}

}  // namespace

const CommandDescriptor& RenderCommand()
{
    // The three statics are built once, on the first call and in this order, so usage and notes
    // are complete when command takes them.
    static const std::string usage = [] {
        std::string text = "FILE.csv";
        // An option named "--png" adds " [--png FILE]", so the usage line follows whatever
        // FigureOptions lists.
        for (const OptionSpec* option : FigureOptions())
            text += " [" + std::string(option->name) + " FILE]";
        return text + " [--size WxH]";
    }();
    static const std::string notes = "At least one of " + FigureOptionList(" and ") + R"(.
Exit status: 0 done, 1 the CSV cannot be read or is not a map's, 2 a usage
error, 3 an output file cannot be written.
)";
    static const CommandDescriptor command{
        .name = "render",
        .summary = "a map's or a basin's picture drawn again from its CSV",
        .usage = usage,
        .about = R"(Draws the picture of a map or a basin again from its CSV ("pendulum-plot map"
or "basin" with --csv; the shards' files joined with cat in shard order), with
nothing recomputed: the same picture as the command's own --png.
)",
        .options =
            [] {
                // A local copy of the list, so the two options added here stay out of what other
                // commands get from FigureOptions.
                std::vector<const OptionSpec*> options = FigureOptions();
                options.push_back(&kFigureSizeOption);
                options.push_back(&kHelpOption);
                return options;
            }(),
        .notes = notes,
        .check =
            [](const CommandArguments& arguments, std::string& error) {
                // The usage line shows each figure option as optional; that one of them must be
                // there is enforced here.
                if (arguments.figureFiles.empty()) {
                    error = "render needs at least one of " + FigureOptionList(" and ");
                    return false;
                }
                return true;
            },
        .run = Render,
        .inputFileMissing = "render needs the CSV file of a map or a basin first",
    };
    return command;
}

}  // namespace pendulum
