#pragma once

#include <string>

namespace Engine {

// Effects by name. For now only the folder that effect files are looked up in besides their own
// names.
class EffectManager {
public:
    // Empty until the engine's start-up sets it; used unchanged, trailing backslash and all.
    // The render loop's view: effects load there, and on the main thread while no loop worker
    // runs.
    static const std::wstring& EffectRootFolder();
    // Any thread; the render loop takes the folder at the start of its next step.
    static void SetEffectRootFolder(std::wstring folder);
};

} // namespace Engine
