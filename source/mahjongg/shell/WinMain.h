#pragma once
// The program's entry function: it owns the whole run, from the engine's start-up through the
// game and its main loop to the shutdown.

#include <string>
#include <string_view>
#include <vector>

// commandLine: the narrow text, in the ANSI code page, without the program name. The other
// arguments are the system's and unused. Returns the main loop's exit value, or -1 when the
// loop never returned.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

// The command line the system would hand WinMain for these arguments (UTF-8, without the
// program name): joined by blanks, an argument that holds a blank or tab or is empty enclosed
// in double quotes, inner quotes escaped; then converted to the ANSI code page.
std::string WinMainCommandLine(const std::vector<std::string_view>& arguments);
