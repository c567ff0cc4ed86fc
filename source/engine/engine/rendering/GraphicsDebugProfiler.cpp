#include "engine/engine/rendering/GraphicsDebugProfiler.h"

namespace Engine {

GraphicsDebugProfiler::~GraphicsDebugProfiler() = default;

GraphicsDebugProfiler::Slot& GraphicsDebugProfiler::Global()
{
    static Slot slot;
    return slot;
}

} // namespace Engine
