#pragma once

#include <string>
#include <string_view>

namespace pendulum {

// A message for a terminal: control characters (C0, DEL and the C1 range as
// UTF-8) and every byte that is not part of well-formed UTF-8 shown as \xNN
// escapes, so that a field text holding escape sequences, 7-bit or 8-bit,
// cannot move the cursor, recolour or retitle the user's terminal.
// Everything else is kept byte for byte.
std::string TerminalSafeText(std::string_view text);

// The tool's own messages on standard error, "pendulum-plot: " first. What
// they quote of the user's texts (an option's value, a file name, a line of
// a file) goes through TerminalSafeText whatever standard error is: a log
// read later on a terminal acts on escape sequences just the same.
void ReportToolMessage(std::string_view message);
// A usage error, with the line that points to the command's --help.
void ReportUsageError(std::string_view message, std::string_view commandPath);

}  // namespace pendulum
