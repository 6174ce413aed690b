#pragma once

// The options the commands share, each with its help and its reader. A
// command's descriptor lists the ones it takes.

#include <string>
#include <string_view>
#include <vector>

#include "pendulum/cli/command_line.h"

namespace pendulum {

// The nine field options, from the field table, in reading order.
const std::vector<const OptionSpec*>& FieldOptions();

extern const OptionSpec kDecimalSeparatorOption;
extern const OptionSpec kRunPngOption;  // the plotting area, as the window shows it
extern const OptionSpec kRunCsvOption;  // the sampled steps
extern const OptionSpec kStudyCsvOption;
extern const OptionSpec kFigureSizeOption;
extern const OptionSpec kIntegratorOption;
extern const OptionSpec kStepsPerPeriodOption;
extern const OptionSpec kToleranceOption;
extern const OptionSpec kSkipPeriodsOption;
extern const OptionSpec kPeriodsOption;
extern const OptionSpec kPhaseOption;
extern const OptionSpec kRenormalizeEveryOption;
extern const OptionSpec kPeriodToleranceOption;
extern const OptionSpec kSweepOption;
extern const OptionSpec kContinueOption;
extern const OptionSpec kGridXOption;
extern const OptionSpec kGridYOption;
extern const OptionSpec kLyapunovPeriodsOption;
extern const OptionSpec kJobsOption;
extern const OptionSpec kShardOption;
extern const OptionSpec kOrbitPeriodOption;
extern const OptionSpec kGuessOption;
extern const OptionSpec kAlongOption;
extern const OptionSpec kAcrossOption;
extern const OptionSpec kDirectionOption;
extern const OptionSpec kCascadeOption;
extern const OptionSpec kStepOption;
extern const OptionSpec kMaxStepOption;
extern const OptionSpec kMaxPointsOption;
extern const OptionSpec kKindOption;
extern const OptionSpec kMaxPeriodOption;
extern const OptionSpec kSeedsOption;
// --over's help differs by command: each gives its own copy with its words.
OptionSpec OverOption(std::string_view help);
extern const OptionSpec kHelpOption;
extern const OptionSpec kVersionOption;

// The options every study command takes: fields, integrator, periods,
// separator, outputs, help.
std::vector<const OptionSpec*> StudyOptions(std::vector<const OptionSpec*> ownOptions);

// The study figure's options, one for each format of the figure formats'
// table, in its order.
const std::vector<const OptionSpec*>& FigureOptions();

// Those options by name, joined: "--png, --svg and --pdf" with " and ".
std::string FigureOptionList(std::string_view lastJoin);

// The text after the options that every study command's --help ends with.
std::string_view StudyNotes();

}  // namespace pendulum
