/*
 * Fixes the message of each arithmetic error in its constructor, so those throw helpers take
 * nothing, while the two conversion helpers build theirs around the rejected text.
 */
#include "pendulum/sim/run_errors.h"

namespace pendulum {

EZeroDivide::EZeroDivide() : EMathError("Floating point division by zero") {}
EInvalidOp::EInvalidOp() : EMathError("Invalid floating point operation") {}
EOverflow::EOverflow() : EMathError("Floating point overflow") {}

void ThrowZeroDivide() { throw EZeroDivide(); }
void ThrowInvalidOp() { throw EInvalidOp(); }
void ThrowOverflow() { throw EOverflow(); }

void ThrowInvalidReal(std::string_view text)
{
    // The view is copied into a string first, so the message owns its characters.
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

void ThrowInvalidInteger(std::string_view text)
{
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

}  // namespace pendulum
