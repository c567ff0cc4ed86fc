#pragma once

#include <string>

namespace Engine {

// The effect manager. For now it holds the process-wide root folder that is put in front of
// effect file names; start-up sets it before any effect is loaded.
class EffectManager {
public:
    static const std::wstring& GetRootFolder();
    static void SetRootFolder(const std::wstring& folder);
};

} // namespace Engine
