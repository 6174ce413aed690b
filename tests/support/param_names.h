#pragma once

// Names for the cases of parameterised tests, as gtest needs them (letters,
// digits and underscores) and as a reader of a test list wants them: short,
// the same from run to run, and saying what the case holds. Left to itself,
// gtest names a case by its parameter's bytes, addresses included.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace pendulum {

// A text as a name: ASCII letters and digits as they are, every other byte
// spelled out and set apart by underscores, so that distinct texts give
// distinct names: "- 1" is "minus_space_1", "1.5" is "1_dot_5", "1·5" is
// "1_xC2_xB7_5", "" is "empty".
inline std::string TextName(std::string_view text)
{
    static constexpr std::pair<char, std::string_view> kSpelled[] = {
        {' ', "space"}, {'\t', "tab"},   {'\n', "newline"}, {'-', "minus"}, {'+', "plus"},       {'.', "dot"},
        {',', "comma"}, {'$', "dollar"}, {'\'', "quote"},   {'/', "slash"}, {'_', "underscore"},
    };
    if (text.empty())
        return "empty";
    std::string name;
    bool afterWord = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) {
            if (afterWord)
                name += '_';
            name += c;
            afterWord = false;
            continue;
        }
        if (!name.empty())
            name += '_';
        const auto* spelled =
            std::find_if(std::begin(kSpelled), std::end(kSpelled), [c](const auto& entry) { return entry.first == c; });
        if (spelled != std::end(kSpelled)) {
            name += spelled->second;
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            name += {'x', kHex[byte >> 4], kHex[byte & 15]};
        }
        afterWord = true;
    }
    return name;
}

// A number as a name: its shortest text that reads back the same, spelled as
// TextName spells it: -1.5 is "minus_1_dot_5", 3e7 is "3e_plus_07".
inline std::string NumberName(double value)
{
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc() ? TextName(std::string_view(text, static_cast<std::size_t>(end - text))) : "unwritable";
}

// The name a case carries itself, in its member name.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

}  // namespace pendulum
