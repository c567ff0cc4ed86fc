#pragma once
// A node with attributes and children, built in code as a node file would hold it.

#include <initializer_list>
#include <string>
#include <utility>

#include "engine/engine/foundation/Node.h"

namespace TestSupport {

inline Engine::XML::Node MakeNode(const std::wstring& name,
                                  std::initializer_list<std::pair<std::wstring, std::wstring>> attributes = {},
                                  std::initializer_list<Engine::XML::Node> children = {})
{
    Engine::XML::Node node(name);
    for (const auto& [key, value] : attributes)
        node.AddAttribute(Engine::XML::Attribute(key, value));
    for (const Engine::XML::Node& child : children)
        node.AddChild(child);
    return node;
}

} // namespace TestSupport
