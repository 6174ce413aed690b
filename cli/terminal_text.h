#pragma once

#include <string>
#include <string_view>

namespace pendulum {

// A message for a terminal: control characters (C0, DEL and the C1 range as
// UTF-8) shown as \xNN escapes, so that a field text holding escape
// sequences cannot move the cursor, recolour or retitle the user's terminal.
// Everything else is kept byte for byte.
std::string TerminalSafeText(std::string_view text);

}  // namespace pendulum
