// Any text either reads as a finite value or fails with the conversion error
// quoting it whole; storing the value as a double either gives a finite
// double or the overflow error. Both the point and the comma separator.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "pendulum/sim/extended.h"
#include "pendulum/sim/text_conversion.h"

namespace {

void CheckWithSeparator(std::string_view text, std::string_view separator)
{
    using namespace pendulum;
    Extended value;
    try {
        value = TextToReal(text, separator);
    } catch (const EConvertError& error) {
        FUZZ_CHECK(error.Message() == "'" + std::string(text) + "' is not a valid floating point value");
        return;
    }
    FUZZ_CHECK(IsFinite(value));
    try {
        const double stored = StoreDouble(value);
        FUZZ_CHECK(std::isfinite(stored));
    } catch (const EOverflow&) {
        const Extended largest = std::numeric_limits<double>::max();
        FUZZ_CHECK(value > largest || value < -largest);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckWithSeparator(text, ".");
    CheckWithSeparator(text, ",");
    return 0;
}
