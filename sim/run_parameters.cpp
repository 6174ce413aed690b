/*
 * Turns field texts into run parameters by walking kRunFields, where one index pairs a text with
 * its member, and derives from the parameters how many steps lie between plotted points.
 */
#include "pendulum/sim/run_parameters.h"

#include "pendulum/sim/run_fields.h"

namespace pendulum {

FieldTexts DefaultFieldTexts()
{
    FieldTexts texts;
    for (std::size_t field = 0; field < kRunFields.size(); ++field)
        texts[field] = kRunFields[field].defaultText;
    return texts;
}

RunParameters ReadRunParameters(const FieldTexts& texts, std::string_view decimalSeparator)
{
    RunParameters parameters;
    // Fields convert in table order, so with several bad texts the exception quotes the first.
    for (std::size_t field = 0; field < kRunFields.size(); ++field) {
        const RunField& spec = kRunFields[field];
        if (spec.IsReal())
            parameters.*spec.real = StoreDouble(TextToReal(texts[field], decimalSeparator));
        else
            parameters.*spec.integer = TextToInteger(texts[field]);
    }
    return parameters;
}

std::int32_t ComputePlotInterval(const RunParameters& parameters)
{
    EnsureFloatEnvironment();
    const Extended steps = parameters.stepCount;
    // The step count cancels out of the final quotient, leaving about kPiRun / (plotRate *
    // kTimeStep * driveFrequency), but each StoreDouble on the way can affect the rounding.
    const double drivePhaseAdvance = StoreDouble(steps * kTimeStep * parameters.driveFrequency);
    const double phasePerPoint = StoreDouble(Divide(kPiRun, parameters.plotRate));
    const double pointCount = StoreDouble(Divide(drivePhaseAdvance, phasePerPoint));
    return RoundToInt32Low(Divide(steps, pointCount));
}

PlotSchedule MakePlotSchedule(const RunParameters& parameters)
{
    const std::int32_t interval = ComputePlotInterval(parameters);
    return {interval, interval, parameters.omittedSteps};
}

}  // namespace pendulum
