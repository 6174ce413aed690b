// Any text either reads as a 32-bit integer or fails with the conversion
// error quoting it whole. A plain decimal text is checked against an
// independent reading of its digits.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "pendulum/sim/text_conversion.h"

namespace {

// Reads "[blanks][sign]digits" with from_chars; false for any other shape.
bool ReadPlainDecimal(std::string_view text, std::int64_t& value, bool& inRange)
{
    std::size_t pos = text.find_first_not_of(' ');
    if (pos == std::string_view::npos)
        return false;
    bool negative = false;
    if (text[pos] == '+' || text[pos] == '-')
        negative = text[pos++] == '-';
    const std::string_view digits = text.substr(pos);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    if (digits.size() > 1 && (digits[1] == 'x' || digits[1] == 'X'))
        return false;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    inRange = error == std::errc() && end == digits.data() + digits.size() &&
              magnitude <= (negative ? 2147483648ULL : 2147483647ULL);
    value = inRange ? (negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude)) : 0;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int64_t expected = 0;
    bool inRange = false;
    const bool plain = ReadPlainDecimal(text, expected, inRange);
    try {
        const std::int32_t value = pendulum::TextToInteger(text);
        FUZZ_CHECK(!plain || (inRange && value == expected));
    } catch (const pendulum::EConvertError& error) {
        FUZZ_CHECK(error.Message() == "'" + std::string(text) + "' is not a valid integer value");
        FUZZ_CHECK(!plain || !inRange);
    }
    return 0;
}
