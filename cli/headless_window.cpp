/*
 * Builds the in-memory state a run draws on and reports to, passing each read-out's text through
 * ReadoutText before storing it.
 */
#include "pendulum/cli/headless_window.h"

#include <utility>

#include "pendulum/app/window_layout.h"
#include "pendulum/run/real_to_text.h"

namespace pendulum {

HeadlessWindow::HeadlessWindow(FieldTexts fields, std::string decimalSeparator, TerminalProgress* progress,
                               bool keepsPicture)
    : fields_(std::move(fields))
    , decimalSeparator_(std::move(decimalSeparator))
    , progress_(progress)
    , readouts_{ReadoutText(""), ReadoutText("")}
{
    // When this is skipped, canvas_ stays empty: Canvas() then returns nothing_, and Surface()
    // must not be called because it dereferences canvas_ unchecked.
    if (keepsPicture)
        canvas_.emplace(QSize(kClientWidth, kClientHeight));
}

void HeadlessWindow::SetReadoutText(Readout readout, const std::string& text)
{
    readouts_[Index(readout)] = ReadoutText(text);
}

}  // namespace pendulum
