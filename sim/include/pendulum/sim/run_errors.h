#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace pendulum {

// Every failure of a run is one of these. Message() is the text the user
// sees, word for word, before the error box appends its full stop; it holds a
// quoted field text whole, NUL bytes included, which what() cannot show.
class RunError : public std::exception {
public:
    explicit RunError(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

class EConvertError : public RunError {
public:
    using RunError::RunError;
};

class EMathError : public RunError {
public:
    using RunError::RunError;
};

class EZeroDivide : public EMathError {
public:
    EZeroDivide();
};

class EInvalidOp : public EMathError {
public:
    EInvalidOp();
};

class EOverflow : public EMathError {
public:
    EOverflow();
};

// Kept out of line so that the hot arithmetic carries only a call, not the
// construction of an exception object.
[[noreturn]] void ThrowZeroDivide();
[[noreturn]] void ThrowInvalidOp();
[[noreturn]] void ThrowOverflow();
[[noreturn]] void ThrowInvalidReal(std::string_view text);
[[noreturn]] void ThrowInvalidInteger(std::string_view text);

}  // namespace pendulum
