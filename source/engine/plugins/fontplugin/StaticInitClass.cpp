#include "engine/plugins/fontplugin/StaticInitClass.h"

#include <memory>

#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"

namespace Font {

StaticInitClass::StaticInitClass(Engine::MyEngine& engine)
    : m_engine(engine)
    , m_factory(std::make_shared<FreetypeFontFactory>())
{
    engine.GetFontManager()->AddFontFactory(m_factory);
}

StaticInitClass::~StaticInitClass()
{
    // A manager the engine has already dropped took the back-end with it.
    try {
        m_engine.GetFontManager()->RemoveFontFactory(m_factory);
    } catch (const Engine::error&) {
    }
}

} // namespace Font
