// The executable: hands the arguments to the entry function as the system would.
#include <string>
#include <string_view>
#include <vector>

#include "mahjongg/shell/WinMain.h"
#include "platform/kernel/StandardStreams.h"
#include "platform/window/TerminationSignals.h"

int main(int argc, char** argv)
{
    Platform::PrepareStandardStreams();
    Platform::CloseWindowOnTerminationSignals();
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string commandLine = WinMainCommandLine(arguments);
    return WinMain(nullptr, nullptr, commandLine.c_str(), 1);
}
