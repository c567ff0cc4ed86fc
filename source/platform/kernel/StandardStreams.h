#pragma once

namespace Platform {

// Makes stdin, stdout and stderr safe for the whole run. A descriptor 0-2 that the parent left
// closed is opened on /dev/null, so that no file the program opens later takes its number and
// receives the console's lines. A reader that has gone away (a closed pipe) makes a write fail
// instead of ending the process with SIGPIPE; the writers treat that failure silently. Call it
// first in main, before anything opens a file.
void PrepareStandardStreams();

} // namespace Platform
