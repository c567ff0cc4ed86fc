#pragma once
// The one place that names the back-ends: every one is compiled in and created, installed and
// dropped here, on three signals of the engine.

#include <memory>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class MyEngine;
}
namespace WinFS {
class StaticInitClass;
}
namespace GOBFS {
class StaticInitClass;
}
namespace OpenAL {
class StaticInitClass;
}
namespace Font {
class StaticInitClass;
}
namespace Input {
class StaticInitClass;
}
namespace WinDesktop {
class StaticInitClass;
}
namespace D3D9 {
class StaticInitClass;
}

class STATIC_INIT : public SigSlot::has_slots {
public:
    // Connects to the engine's file-system, plug-in and release signals.
    explicit STATIC_INIT(Engine::MyEngine& engine);
    // Drops whatever is still registered.
    ~STATIC_INIT() override;
    STATIC_INIT(const STATIC_INIT&) = delete;
    STATIC_INIT& operator=(const STATIC_INIT&) = delete;

    // The slots return 0, so the emission goes on. Registering again replaces a registration
    // only after the new one is installed.
    int onRegisterFileSystems();
    // Window first: the input plug-ins read its messages.
    int onRegisterPlugins();
    int onReleasePlugins();

private:
    Engine::MyEngine& m_engine;
    std::shared_ptr<WinFS::StaticInitClass> m_winFS;
    std::shared_ptr<GOBFS::StaticInitClass> m_gobFS;
    std::shared_ptr<OpenAL::StaticInitClass> m_openAL;
    std::shared_ptr<Font::StaticInitClass> m_font;
    std::shared_ptr<Input::StaticInitClass> m_input;
    std::shared_ptr<WinDesktop::StaticInitClass> m_winDesktop;
    std::shared_ptr<D3D9::StaticInitClass> m_d3d9;
};
