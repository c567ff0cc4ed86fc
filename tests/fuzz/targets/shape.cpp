// Shape descriptions: the root of a node file loaded into a float rectangle (with its
// transforms), an integer rectangle (which always applies them) and a float quad, each starting
// from a shape of its own; the integer rectangle is written back and read again.
#include <cstdint>

#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "fuzz/FuzzTarget.h"

namespace {

void Run(Fuzz::Bytes input)
{
    Engine::XML::Node node;
    if (!Engine::XML::NodeFile::FromBytes(node, input, false))
        return;

    Engine::RECTANGLE<float> area(10.0f, 20.0f, 110.0f, 70.0f);
    area.Load(node, true);
    Engine::RECTANGLE<std::int32_t> pixels(0, 0, 640, 480);
    pixels.Load(node, false);
    Engine::QUAD<float> quad(area);
    quad.Load(node, false);

    Engine::XML::Node saved(L"TEX_RECT");
    pixels.Save(saved);
    Engine::RECTANGLE<std::int32_t> again;
    again.Load(saved, false);
    Fuzz::Check(again.L == pixels.L && again.T == pixels.T && again.R == pixels.R && again.B == pixels.B,
                "a saved integer rectangle loads as it was");
}

const Fuzz::Registration kTarget{"shape", Run};

} // namespace
