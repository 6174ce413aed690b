#pragma once

// The classic regime the study benchmarks measure: the default start (1, 1),
// q = 2, drive frequency 2/3, the amplitude varied.

#include "pendulum/sim/run_parameters.h"

namespace pendulum {

inline RunParameters ClassicPendulum(double amplitude)
{
    FieldTexts texts = DefaultFieldTexts();
    texts[2] = "0.6666666666666667";
    RunParameters parameters = ReadRunParameters(texts);
    parameters.forceAmplitude = amplitude;
    return parameters;
}

}  // namespace pendulum
