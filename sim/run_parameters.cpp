#include "run_parameters.h"

namespace pendulum {

FieldTexts DefaultFieldTexts()
{
    return {"1", "1", "0.6666666", "1000", "2.00", "1.5", "2000000", "355000", "1"};
}

RunParameters ReadRunParameters(const FieldTexts& texts, std::string_view decimalSeparator)
{
    const auto real = [&](int field) { return StoreDouble(TextToReal(texts[field], decimalSeparator)); };
    RunParameters parameters;
    parameters.startTheta = real(0);
    parameters.startOmega = real(1);
    parameters.driveFrequency = real(2);
    parameters.plotRate = real(3);
    parameters.qualityFactor = real(4);
    parameters.forceAmplitude = real(5);
    parameters.stepCount = TextToInteger(texts[6]);
    parameters.omittedSteps = TextToInteger(texts[7]);
    parameters.verticalScale = real(8);
    return parameters;
}

std::int32_t ComputePlotInterval(const RunParameters& parameters)
{
    EnsureFloatEnvironment();
    const Extended steps = parameters.stepCount;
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
