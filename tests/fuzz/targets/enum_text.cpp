// Enumeration texts as node files, the command line and the configuration name values: one
// name or number, or flag names separated by blanks ("!NAME" clears), for enumerations with
// and without short names. Every name read gives a member, whose name is known.
#include <string>

#include "engine/engine/resources/ConfigSection.h"
#include "engine/engine/core/EngineThreads.h"
#include "engine/engine/resources/FileSystemType.h"
#include "engine/engine/foundation/LogLevel.h"
#include "engine/engine/foundation/TriState.h"
#include "engine/engine/input/MouseButton.h"
#include "engine/engine/foundation/VirtualKeyCode.h"
#include "fuzz/FuzzTarget.h"

namespace {

template <class Enumeration>
void Read(const std::wstring& text)
{
    Fuzz::Check(!Enumeration::ToString(Enumeration::FromString(text)).empty(), "a read name gives a member");
    const std::int32_t flags = Enumeration::FlagsFromString(text);
    Enumeration::FlagsFromList(Enumeration::FlagsToList(flags));
}

void Run(Fuzz::Bytes input)
{
    const std::wstring text = Fuzz::Text(input, 65001);
    Read<Engine::TriState>(text);
    Read<Engine::VirtualKeyCode>(text);
    Read<Engine::MouseButton>(text);
    Read<Engine::EngineThreads>(text);
    Read<Engine::ConfigSection>(text);
    Read<Engine::FileSystemType>(text);
    Read<Engine::LogLevel>(text);
}

const Fuzz::Registration kTarget{"enum_text", Run};

} // namespace
