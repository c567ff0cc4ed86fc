#include "engine/plugins/fontplugin/FreetypeFontFactory.h"

namespace Font {

FreetypeFontFactory::FreetypeFontFactory()
    : Engine::IFontFactory(L"FreetypeFontFactory")
{
}

} // namespace Font
