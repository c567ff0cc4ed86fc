/*
 * Builds the XML nodes, quads and the standard grid that the mover tests share.
 */
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/rendering/FFD.h"

namespace FFDTest {

using Attributes = std::initializer_list<std::pair<const wchar_t*, const wchar_t*>>;

// Callers add TYPE or child nodes to the returned node themselves; an empty list gives a bare
// MOVER node.
inline Engine::XML::Node MoverNode(Attributes attributes)
{
    Engine::XML::Node node(L"MOVER");
    for (const auto& [key, text] : attributes)
        node.AddAttribute(Engine::XML::Attribute(key, std::wstring(text)));
    return node;
}

// Takes a size, not a right and bottom edge: Square(200, 0, 100) spans x from 200 to 300.
inline Engine::QUAD<float> Square(float left, float top, float size)
{
    return Engine::QUAD<float>(Engine::RECTANGLE<float>(left, top, left + size, top + size));
}

// A 3 x 3 lattice on the 100 px square at the origin.
inline std::shared_ptr<Engine::FFD> Grid()
{
    return std::make_shared<Engine::FFD>(3, 3, Square(0.0f, 0.0f, 100.0f));
}

} // namespace FFDTest
