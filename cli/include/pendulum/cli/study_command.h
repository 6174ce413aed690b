#pragma once

// What every study command shares: its outputs opened before it computes,
// its CSV rows written as they come, the points kept for a figure, the
// figure drawn in every format asked for, and the JSON summary.

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "pendulum/cli/command_line.h"
#include "pendulum/cli/output_file.h"
#include "pendulum/cli/point_cloud.h"
#include "pendulum/cli/study_figure.h"
#include "pendulum/cli/terminal_progress.h"
#include "pendulum/sim/run_parameters.h"
#include "pendulum/study/integrator.h"

namespace pendulum {

struct StudyResult {
    OutputFile* csv = nullptr;
    // Kept only for a figure: without one, memory stays flat however long
    // the command runs.
    bool keepPoints = false;
    PointCloud points;
    QString title;
    QString xLabel;
    QString yLabel;
    AxisRange xRange;
    AxisRange yRange;
    bool xTicksAtPi = false;
    StudyFigure::Style style = StudyFigure::Style::Dots;
    std::optional<StudyFigure> grid;  // a map's or a basin's picture, whole
    std::string json;                 // the members of the summary after "command"
    std::optional<std::string> error;
};

void Emit(const StudyResult& result, std::string_view text);
void EmitRow(const StudyResult& result, std::initializer_list<double> numbers, std::int64_t leading);
// What made the numbers, as the first line of the CSV.
void EmitIntegratorLine(const StudyResult& result, const Integrator& integrator);

// ,"name":value members of the JSON summary.
std::string Member(const char* name, const std::string& value);
std::string Member(const char* name, double value);
std::string Member(const char* name, std::int64_t value);
std::string IntegratorMembers(const Integrator& integrator);
std::string ShardText(const CommandArguments& arguments);

// A swept field and its range, for the title.
struct SweptRange {
    int field = 0;
    double first = 0;
    double last = 0;
};

// The figure's title line: the parameters that shape the attractor, a swept
// one as its range; the transient left out unless it is below 0 (an orbit
// has none).
QString FigureTitle(const RunParameters& parameters, const Integrator& integrator, std::optional<double> phase,
                    std::int64_t transient, std::initializer_list<SweptRange> swept = {});

// The batch of sections a sweep or a grid runs, as the command line asks.
SectionBatch BatchOf(const CommandArguments& arguments, const RunParameters& parameters);

using StudyWork = void (*)(const CommandArguments& arguments, const RunParameters& parameters,
                           TerminalProgress& progress, StudyResult& result);

// Opens the outputs, reads the fields, does the work, writes the figure and
// the summary; returns the exit status. A StudyRequestError from the work is
// a usage error.
int RunStudyCommand(std::string_view name, const CommandArguments& arguments, StudyWork work);

}  // namespace pendulum
