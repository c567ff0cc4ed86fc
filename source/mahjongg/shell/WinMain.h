#pragma once
// The program's entry function: it owns the whole run, from the engine's start-up through the
// game and its main loop to the shutdown.

#include <string>
#include <string_view>
#include <vector>

// commandLine: the narrow text, in the ANSI code page, without the program name. The other
// arguments are the system's and unused. Returns the main loop's exit value, or -1 when the
// loop never returned. Every exception ends here: the splash screen's window close quietly, any
// other logged and shown with the configuration saved when the main loop had run; the engine is
// shut down on every path.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

// The command line the system would hand WinMain for these arguments (UTF-8, without the
// program name), written so that the engine's splitter gives each argument back: joined by
// blanks; an option ('-' then a key) as it is; a value quoted where it holds a blank or a '-'
// (so a hyphenated folder or a negative number stays one value), its own double quotes kept
// and a quote it leaves open closed; an empty value as "". Then converted to the ANSI code page.
std::string WinMainCommandLine(const std::vector<std::string_view>& arguments);
