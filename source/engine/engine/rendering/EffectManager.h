#pragma once

#include <string>

namespace Engine {

// Effects by name. For now only the folder that effect files are looked up in besides their own
// names.
class EffectManager {
public:
    // Empty until the engine's start-up sets it; used unchanged, trailing backslash and all.
    // Set during start-up only, before any effect is loaded.
    static const std::wstring& EffectRootFolder();
    static void SetEffectRootFolder(std::wstring folder);

private:
    static std::wstring& RootFolder();
};

} // namespace Engine
