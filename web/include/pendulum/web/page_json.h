#pragma once

#include <string>

#include "pendulum/app/companion_model.h"

namespace pendulum {

// What the page's JavaScript gets from the module, as JSON.

// The fields in reading order: the window's name for each and its default
// text.
std::string FieldsJson();

// The window's layout as the page builds it: the caption, the client area's
// size and colour, and every control the page has (the window's, less
// "Exit": a page is closed with its tab) in the order the window creates
// them, captions as labels of their own. Each control has its element's name,
// kind, box, starting text, font, colour, a label's flow, the tab index the
// page gives it (0: none) and, for fields and read-outs, what a screen reader
// says.
std::string LayoutJson();

// What the companion view beside the window reads: the named regimes, each
// with its name, what it shows and its nine field texts in reading order; the
// replay's speeds and the one it starts at; the position slider's steps.
std::string CompanionJson();

// The companion view as it stands: its three pictures at the sizes given
// (the swing, the theta chart, the omega chart, as DrawingJson), its status
// line, the step it shows (null for none), whether it can replay, whether it
// plays, the slider's position and the speed.
std::string CompanionViewJson(const CompanionModel& model, double swingWidth, double swingHeight, double chartWidth,
                              double chartHeight);

}  // namespace pendulum
