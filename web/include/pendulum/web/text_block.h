#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace pendulum {

// Texts come from the page's JavaScript as one block: a 4-byte length
// (little-endian, as WebAssembly's memory is) before each.
class TextBlock {
public:
    TextBlock(const char* data, int length) : rest_(data, static_cast<std::size_t>(length)) {}
    // The next text; empty once the block is used up.
    std::string Next()
    {
        std::uint32_t length = 0;
        if (rest_.size() < sizeof length)
            return {};
        std::memcpy(&length, rest_.data(), sizeof length);
        rest_.remove_prefix(sizeof length);
        const std::string_view text = rest_.substr(0, length);
        rest_.remove_prefix(text.size());
        return std::string(text);
    }

private:
    std::string_view rest_;
};

}  // namespace pendulum
