#include "cli/render_command.h"

#include <QFile>

#include <cstdio>
#include <optional>

#include "cli/command_outputs.h"
#include "cli/exit_status.h"
#include "cli/grid_figure.h"
#include "cli/plot_options.h"

namespace pendulum {
namespace {

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "pendulum-plot: %s\nTry 'pendulum-plot render --help' for more information.\n",
                 message.c_str());
    return kExitUsage;
}

}  // namespace

bool RenderWantsHelp(std::span<const std::string> arguments)
{
    for (const std::string& argument : arguments)
        if (argument == "--help" || argument == "-h")
            return true;
    return false;
}

std::string RenderUsageText()
{
    return R"(Usage: pendulum-plot render FILE.csv [--png FILE] [--svg FILE] [--pdf FILE] [--size WxH]

Draws the picture of a map or a basin again from its CSV ("pendulum-plot map"
or "basin" with --csv; the shards' files joined with cat in shard order), with
nothing recomputed: the same picture as the command's own --png.

  --png FILE, --svg FILE, --pdf FILE   the picture's files (at least one)
  --size WIDTHxHEIGHT                  in pixels (default 900x650)
  -h, --help                           show this text

Exit status: 0 done, 1 the CSV cannot be read or is not a map's, 2 a usage
error, 3 an output file cannot be written.
)";
}

int RunRenderCommand(std::span<const std::string> arguments)
{
    if (arguments.empty() || arguments.front().starts_with("--"))
        return UsageError("render needs the CSV file of a map or a basin first");
    const std::string input = arguments.front();
    std::string error;
    const auto split = SplitOptions(arguments.subspan(1), error);
    if (!split)
        return UsageError(error);
    PlotOptions options;
    for (const auto& [name, value] : *split) {
        const bool figureOption = name == "--png" || name == "--svg" || name == "--pdf" || name == "--size";
        if (!figureOption)
            return UsageError("unknown option '" + name + "'");
        if (!value)
            return UsageError("option '" + name + "' needs a value");
        if (ApplyCommonOption(name, *value, options, error) != OptionOutcome::Applied)
            return UsageError(error);
    }
    if (!options.pngFile && !options.svgFile && !options.pdfFile)
        return UsageError("render needs at least one of --png, --svg and --pdf");

    QFile file(QString::fromStdString(input));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "pendulum-plot: cannot read '%s': %s\n", input.c_str(),
                     file.errorString().toLocal8Bit().constData());
        return kExitRunFailed;
    }
    const QByteArray bytes = file.readAll();
    const std::optional<GridTable> table = ReadGridCsv(std::string_view(bytes.constData(), bytes.size()), error);
    if (!table) {
        std::fprintf(stderr, "pendulum-plot: '%s': %s\n", input.c_str(), error.c_str());
        return kExitRunFailed;
    }

    CommandOutputs outputs;
    if (const std::optional<int> failed = outputs.Open(std::nullopt, options.pngFile, options.svgFile, options.pdfFile))
        return *failed;
    return outputs.FinishWithFigure(CommandEnd{}, [&] {
        StudyFigure figure = GridFigure(table->kind, table->x, table->y, table->cells, table->title);
        if (options.figureSize)
            figure.size = QSize(options.figureSize->width, options.figureSize->height);
        return figure;
    });
}

}  // namespace pendulum
