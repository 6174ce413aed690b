#pragma once

#include <optional>
#include <span>
#include <string>

#include "cli/plot_options.h"
#include "pendulum/sim/run_parameters.h"

namespace pendulum {

enum class StudyCommand { Section, Sweep, Lyapunov, Map, Basin };

// "section", "sweep", "lyapunov", "map" or "basin" as the first argument of
// pendulum-plot.
std::optional<StudyCommand> StudyCommandNamed(const std::string& name);
const char* StudyCommandName(StudyCommand command);

// Which way a sweep with --continue walks its range.
enum class Continuation { None, Up, Down };

// The command line of a study command. Numbers are kept as texts; the
// command's own are read with "." whatever the locale or
// --decimal-separator, which applies to the field texts only.
struct StudyOptions {
    StudyCommand command = StudyCommand::Section;
    // The fields, the decimal separator and the output files, as for a run.
    PlotOptions common;
    std::string phase = "0";
    std::string skipPeriods = "100";
    std::string periods;  // default per command
    std::string renormalizeEvery = "100";
    std::string integrator = "rk4";
    std::string stepsPerPeriod = "200";
    std::string tolerance = "1e-10";
    Continuation continuation = Continuation::None;
    // Points that repeat within this after p periods make a value's period p.
    std::string periodTolerance = "1e-3";
    // --sweep FIELD=START:STOP:STEP
    int sweepField = -1;
    std::string sweepRange;
    // --x FIELD=A:B:N and --y FIELD=C:D:M of a map or a basin picture
    int xField = -1;
    std::string xGrid;
    int yField = -1;
    std::string yGrid;
    std::string lyapunovPeriods;  // a map's exponent of chaotic cells: none when empty
    std::optional<int> jobs;  // all cores when not given
    int shard = 1;
    int shards = 1;
    bool help = false;
};

std::optional<StudyOptions> ParseStudyOptions(StudyCommand command, std::span<const std::string> arguments,
                                              std::string& error);

std::string StudyUsageText(StudyCommand command);

}  // namespace pendulum
