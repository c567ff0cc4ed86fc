#include "engine/engine/core/IDebugConsole.h"

namespace Engine {

IDebugConsole::~IDebugConsole() = default;

} // namespace Engine
