#pragma once

#include <stdexcept>
#include <string>

namespace pendulum {

// Every failure of a run is one of these; `what()` is the text the user sees,
// word for word, before the error box appends its full stop.
class RunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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
