#pragma once

#include <string>

namespace Engine {

// Loads the GUI windows, routes the cursor to them, keeps the focus and draws them. The engine
// keeps a default one and makes more on request.
class GUISystem {
public:
    GUISystem();
    ~GUISystem();
    GUISystem(const GUISystem&) = delete;
    GUISystem& operator=(const GUISystem&) = delete;

    // What the statistics overlay shows of the GUI cache.
    std::wstring GetCachingStatusText() const;
};

} // namespace Engine
