#include "engine/engine/foundation/ReadAble.h"

#include "engine/engine/foundation/IEnvironmentLookup.h"
#include "engine/engine/foundation/Node.h"

namespace Engine::XML {
namespace {

template <class T>
void ReadAttribute(const Node& node, const wchar_t* name, T& member, bool& unset)
{
    if (node.GetAttribute(member, name))
        unset = false;
}

} // namespace

void ReadAble::Load(const Node& node)
{
    for (const Node* child : node.GetChildren(kSubReadableNodeName, true)) {
        ReadAble& sub = subConditions.emplace_back();
        sub.Load(*child);
    }
    if (!subConditions.empty())
        unset = false;
    ReadAttribute(node, L"DEFAULT", defaultValue, unset);
    ReadAttribute(node, L"INVERT", invert, unset);
    ReadAttribute(node, L"INVERT_SUBS", invertSubs, unset);
    ReadAttribute(node, L"AND_SUBS", andSubs, unset);
    ReadAttribute(node, L"KEY", key, unset);
    ReadAttribute(node, L"VALUE", value, unset);
}

bool ReadAble::Save(Node& node) const
{
    if (unset)
        return false;
    node.AddAttribute(Attribute(L"DEFAULT", defaultValue));
    node.AddAttribute(Attribute(L"INVERT", invert));
    node.AddAttribute(Attribute(L"INVERT_SUBS", invertSubs));
    node.AddAttribute(Attribute(L"AND_SUBS", andSubs));
    node.AddAttribute(Attribute(L"KEY", key));
    node.AddAttribute(Attribute(L"VALUE", value));
    for (const ReadAble& sub : subConditions) {
        Node child(kSubReadableNodeName);
        if (sub.Save(child))
            node.AddChild(std::move(child));
    }
    return true;
}

bool ReadAble::Evaluate() const
{
    if (unset)
        return true;
    if (!subConditions.empty()) {
        bool result = andSubs;
        for (const ReadAble& sub : subConditions) {
            const bool holds = sub.Evaluate();
            result = andSubs ? result && holds : result || holds;
        }
        return invertSubs ? !result : result;
    }
    const IEnvironmentLookup* environment = GetEnvironmentLookup();
    if (environment == nullptr)
        return defaultValue;
    if (!value.empty()) {
        std::wstring text;
        if (!environment->GetText(key, text))
            return defaultValue;
        return (text == value) != invert;
    }
    bool flag = false;
    if (!environment->GetBool(key, flag))
        return defaultValue;
    return flag != invert;
}

} // namespace Engine::XML
