#include "pendulum/cli/terminal_text.h"

#include <algorithm>
#include <cstdio>

#include "pendulum/cli/utf8.h"

namespace pendulum {

std::string TerminalSafeText(std::string_view text)
{
    std::string safe;
    safe.reserve(text.size());
    const auto escape = [&safe](unsigned char byte) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
        safe += buffer;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A byte outside well-formed UTF-8 is escaped alone: a lone 0x9B is
        // the 8-bit CSI to a terminal that takes 8-bit controls. The C1
        // controls in UTF-8 (U+0080 to U+009F) are escaped whole.
        const std::size_t length = Utf8SequenceLength(text, i);
        const bool control = byte < 0x20 || byte == 0x7F ||
                             (length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F);
        const std::size_t taken = std::max<std::size_t>(length, 1);
        if (length == 0 || control) {
            for (std::size_t k = 0; k < taken; ++k)
                escape(static_cast<unsigned char>(text[i + k]));
        } else {
            safe.append(text.substr(i, length));
        }
        i += taken;
    }
    return safe;
}

void ReportToolMessage(std::string_view message)
{
    const std::string line = "pendulum-plot: " + TerminalSafeText(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void ReportUsageError(std::string_view message, std::string_view commandPath)
{
    ReportToolMessage(message);
    const std::string hint = "Try '" + TerminalSafeText(commandPath) + " --help' for more information.\n";
    std::fwrite(hint.data(), 1, hint.size(), stderr);
}

}  // namespace pendulum
