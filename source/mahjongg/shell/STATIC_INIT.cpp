#include "mahjongg/shell/STATIC_INIT.h"

#include "engine/engine/resources/MyEngine.h"
#include "engine/plugins/d3d9/StaticInitClass.h"
#include "engine/plugins/fontplugin/StaticInitClass.h"
#include "engine/plugins/gobfs/StaticInitClass.h"
#include "engine/plugins/openal/StaticInitClass.h"
#include "engine/plugins/windesktop/StaticInitClass.h"
#include "engine/plugins/winfs/StaticInitClass.h"
#include "engine/plugins/wininput/StaticInitClass.h"

STATIC_INIT::STATIC_INIT(Engine::MyEngine& engine)
    : m_engine(engine)
{
    engine.SignalRegisterFileSystems.connect(this, &STATIC_INIT::onRegisterFileSystems, SigSlot::kDefaultPriority);
    engine.SignalRegisterPlugins.connect(this, &STATIC_INIT::onRegisterPlugins, SigSlot::kDefaultPriority);
    engine.SignalReleasePlugins.connect(this, &STATIC_INIT::onReleasePlugins, SigSlot::kDefaultPriority);
}

STATIC_INIT::~STATIC_INIT()
{
    // Leave the engine's signals first: a release from another thread must not find a half-
    // dropped registration.
    disconnect_all();
    onReleasePlugins();
}

// Each assignment makes and installs the new registration before it drops the one it replaces.
int STATIC_INIT::onRegisterFileSystems()
{
    m_winFS = std::make_shared<WinFS::StaticInitClass>();
    m_gobFS = std::make_shared<GOBFS::StaticInitClass>();
    return 0;
}

int STATIC_INIT::onRegisterPlugins()
{
    m_winDesktop = std::make_shared<WinDesktop::StaticInitClass>(m_engine);
    m_input = std::make_shared<Input::StaticInitClass>(m_engine);
    m_openAL = std::make_shared<OpenAL::StaticInitClass>(m_engine);
    m_d3d9 = std::make_shared<D3D9::StaticInitClass>(m_engine);
    m_font = std::make_shared<Font::StaticInitClass>(m_engine);
    return 0;
}

int STATIC_INIT::onReleasePlugins()
{
    m_font.reset();
    m_d3d9.reset();
    m_openAL.reset();
    m_input.reset();
    m_gobFS.reset();
    m_winDesktop.reset();
    m_winFS.reset();
    return 0;
}
