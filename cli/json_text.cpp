/*
 * Turns raw bytes and doubles into JSON tokens that callers paste into their output. Strings are
 * read in one pass, with Utf8SequenceLength deciding whether a non-ASCII byte starts a sequence to
 * copy whole or is replaced. Numbers go through std::to_chars, which ignores the locale, so the
 * decimal separator is a point everywhere.
 */
#include "pendulum/cli/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "pendulum/cli/utf8.h"

namespace pendulum {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

}  // namespace

std::string JsonString(std::string_view bytes)
{
    std::string json = "\"";
    for (std::size_t pos = 0; pos < bytes.size();) {
        const auto c = static_cast<unsigned char>(bytes[pos]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(bytes, pos);
            // Only one byte is skipped, so whatever follows a broken sequence is still read: E2 82
            // 41 gives two replacement characters and then "A".
            if (length == 0) {
                json.append(kReplacementCharacter);
                ++pos;
            } else {
                json.append(bytes.substr(pos, length));
                pos += length;
            }
            continue;
        }
        switch (c) {
        case '"':
            json.append("\\\"");
            break;
        case '\\':
            json.append("\\\\");
            break;
        case '\b':
            json.append("\\b");
            break;
        case '\f':
            json.append("\\f");
            break;
        case '\n':
            json.append("\\n");
            break;
        case '\r':
            json.append("\\r");
            break;
        case '\t':
            json.append("\\t");
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static constexpr char kHex[] = "0123456789abcdef";
                json.append("\\u00");
                json.push_back(kHex[c >> 4]);
                json.push_back(kHex[c & 0xF]);
            } else {
                json.push_back(static_cast<char>(c));
            }
        }
        ++pos;
    }
    json.push_back('"');
    return json;
}

std::string JsonNumber(double value)
{
    // JSON has no literal for infinity or NaN.
    if (!std::isfinite(value))
        return "null";
    // The shortest text that reads back as the same double takes at most 24 characters, so it
    // fits.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::string JsonSeconds(double seconds)
{
    // Fixed notation keeps both decimals, so 3 gives 3.00.
    std::array<char, 32> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), seconds, std::chars_format::fixed, 2);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace pendulum
