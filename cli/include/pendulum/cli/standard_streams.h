#pragma once

namespace pendulum {

// Puts /dev/null in place of each standard stream that the caller closed
// (">&-"), before the tool opens anything: a file opened with a closed
// stream's number free would take it, and receive what was meant for that
// stream, the summary line in a picture, say.
void HoldClosedStandardStreams();

// Whether standard output was closed when the tool started: what goes there
// still fails, as it would have, with EBADF.
bool StandardOutputWasClosed();

}  // namespace pendulum
