#include "pendulum/run/error_box_text.h"

#include <exception>

#include "pendulum/sim/run_errors.h"

namespace pendulum {

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    // Bytes compare as unsigned: the last byte of a multi-byte UTF-8
    // character lies above "." just as its character does.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text.push_back('.');
    return text;
}

std::string CurrentErrorMessage()
{
    try {
        throw;
    } catch (const RunError& error) {
        return error.Message();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "Unknown error";
    }
}

}  // namespace pendulum
