#include "cli/system_decimal_separator.h"

#include <QLocale>
#include <QString>

#include "sim/text_conversion.h"

namespace pendulum {

std::string SystemDecimalSeparator()
{
    // QLocale resolves the variables itself from its own locale data, so a
    // setting works even where the C library has no such locale installed.
    std::string separator = QLocale::system().decimalPoint().toStdString();
    if (separator.empty())
        return std::string(kDefaultDecimalSeparator);
    return separator;
}

}  // namespace pendulum
