#include "platform/kernel/StandardStreams.h"

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace Platform {

void PrepareStandardStreams()
{
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1)
            continue;
        // open() takes the lowest free number, which is this one while it stays closed.
        const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened > STDERR_FILENO)
            close(opened);
    }
    std::signal(SIGPIPE, SIG_IGN);
}

} // namespace Platform
