#include "cli/terminal_text.h"

#include <cstdio>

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
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F) {
            escape(byte);
        } else if (c1) {
            escape(byte);
            escape(static_cast<unsigned char>(text[++i]));
        } else {
            safe.push_back(text[i]);
        }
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
