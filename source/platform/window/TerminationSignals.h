#pragma once

namespace Platform {

// From now on SIGINT and SIGTERM close the program's window (WM_CLOSE), as the user would, so
// the program ends through its normal path and still saves what it saves on exit. With no
// window open the process ends at once; a signal while the window opens closes it once it is
// open. Call it first in main, before any thread starts: the
// signals are blocked in every thread and taken by one watcher thread.
void CloseWindowOnTerminationSignals();

} // namespace Platform
