#pragma once

// The axes of the study commands' figures now live in plot_axis.h.
#include "cli/plot_axis.h"
