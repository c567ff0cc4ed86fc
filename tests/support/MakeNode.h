#pragma once
// A node with attributes and children, built in code as a node file would hold it, or read from
// a node file's text; a node's tree written in one line.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ReadAble.h"
#include "engine/engine/resources/NodeFile.h"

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

// A read condition that asks for the flag of the key set.
inline std::shared_ptr<Engine::XML::ReadAble> FlagCondition(const wchar_t* key)
{
    auto condition = std::make_shared<Engine::XML::ReadAble>();
    condition->key = key;
    condition->unset = false;
    return condition;
}

// The node a node file's text holds; text that does not read fails the test.
inline Engine::XML::Node ParseNode(std::wstring_view text)
{
    Engine::XML::Node node;
    EXPECT_TRUE(Engine::XML::NodeFile::Deserialize(node, text));
    return node;
}

// The tree as the node file's writer lays it out, conditions notwithstanding.
inline std::wstring Layout(const Engine::XML::Node& node)
{
    std::wstring text;
    Engine::XML::NodeFile::Serialize(node, text, 0, false);
    return text;
}

// The node's tree in one line: NAME[attribute=value,...](children ...). An attribute the
// predicate masks shows its value as "*" (a time stamp, say).
inline std::wstring Compact(
    const Engine::XML::Node& node,
    const std::function<bool(const Engine::XML::Node&, const std::wstring& attribute)>& masked = {})
{
    std::wstring text = node.GetName() + L"[";
    for (const Engine::XML::Attribute& attribute : node.GetAttributes()) {
        const bool mask = masked && masked(node, attribute.GetName());
        text += attribute.GetName() + L"=" + (mask ? L"*" : attribute.GetText()) + L",";
    }
    text += L"]";
    if (!node.GetChildNodes().empty()) {
        text += L"(";
        for (const Engine::XML::Node& child : node.GetChildNodes())
            text += Compact(child, masked) + L" ";
        text += L")";
    }
    return text;
}

} // namespace TestSupport
