// The command line, as the program hands it to the engine (bytes in the ANSI code page), cut into
// options and applied: the engine's own keys, then the log, deformation and texture keys. File
// systems it adds leave the registry again, and the engine is put back, after each input.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/StartOptions.h"
#include "fuzz/FuzzTarget.h"

namespace {

void Run(Fuzz::Bytes input)
{
    Engine::MyEngine& engine = Engine::MyEngine::Instance();
    Engine::FileSystems& registry = Engine::FileSystems::Instance();
    const Engine::FileSystems::FileSystemList before = registry.GetFileSystems();

    const std::wstring commandLine = Fuzz::Text(input, 0);
    const Engine::StartOptions options = Engine::MyEngine::SplitCommandLine(commandLine);
    for (const auto& [key, value] : options)
        Fuzz::Check(!key.empty() && !value.empty(), "an option has a key and a value");
    engine.ApplyCommandLine(options);

    const Engine::FileSystems::FileSystemList after = registry.GetFileSystems();
    for (const auto& fileSystem : after)
        if (std::find(before.begin(), before.end(), fileSystem) == before.end())
            registry.Remove(fileSystem);
    Engine::MyEngine::ResetForTests();
    Fuzz::QuietConsole();
}

const Fuzz::Registration kTarget{"command_line", Run};

} // namespace
