#pragma once

#include "engine/engine/text/IFontFactory.h"

namespace Font {

// The font factory that reads font files with FreeType.
class FreetypeFontFactory final : public Engine::IFontFactory {
public:
    FreetypeFontFactory();
};

} // namespace Font
