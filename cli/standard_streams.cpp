#include "pendulum/cli/standard_streams.h"

#include <cerrno>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace pendulum {
namespace {

bool standardOutputClosed = false;

}  // namespace

void HoldClosedStandardStreams()
{
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open takes the lowest free number: this stream's, since the ones
        // below it are open by now.
        if (open("/dev/null", O_RDWR) == stream && stream == STDOUT_FILENO)
            standardOutputClosed = true;
    }
}

bool StandardOutputWasClosed() { return standardOutputClosed; }

}  // namespace pendulum
