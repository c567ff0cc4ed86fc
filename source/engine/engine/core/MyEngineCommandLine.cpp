// The command line and the configuration file writer are not built yet: start-up calls these
// so that it needs no change once they are.
#include "engine/engine/core/MyEngine.h"

namespace Engine {

bool MyEngine::ParseCommandLine(const std::wstring&)
{
    return true;
}

bool MyEngine::SaveConfig()
{
    return false;
}

} // namespace Engine
