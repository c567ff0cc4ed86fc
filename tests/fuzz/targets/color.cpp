// Colour texts, hexadecimal ("0xff00ff00") or by channel ("RGB255Af0.5"), read over a colour
// of their own and written as text again, which reads back.
#include "engine/engine/foundation/Color.h"
#include "fuzz/FuzzTarget.h"

namespace {

void Run(Fuzz::Bytes input)
{
    cml::vector4f color = Engine::MakeColor(0.25f, 0.5f, 0.75f, 1.0f);
    Engine::ParseColor(Fuzz::Text(input, 65001), color);
    Engine::ColorToARGB(color);
    cml::vector4f again = Engine::MakeColor(0.0f, 0.0f, 0.0f, 0.0f);
    Engine::ParseColor(Engine::ColorToText(color), again);
}

const Fuzz::Registration kTarget{"color", Run};

} // namespace
