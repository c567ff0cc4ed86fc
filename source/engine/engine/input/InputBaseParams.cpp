#include "engine/engine/input/InputBaseParams.h"

#include <algorithm>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/input/IInputParams.h"

namespace Engine {

InputBaseParams::InputBaseParams() = default;

InputBaseParams::~InputBaseParams() = default;

void InputBaseParams::Load(const XML::Node& node)
{
    node.GetAttribute(scanDoubleClicks, L"SCAN_DBL_CLICKS");
    node.GetAttribute(useSystemDoubleClickTime, L"USE_SYSTEM_DBL_CLICK_TIME");
    node.GetAttribute(doubleClickTime, L"DBL_CLICK_TIME");
    node.GetAttribute(mouseInput, L"MOUSE_INPUT");
    node.GetAttribute(keyInput, L"KEY_INPUT");
    node.GetAttribute(joyInput, L"JOY_INPUT");
    for (const auto& entry : m_pluginParams) {
        const std::shared_ptr<IInputParams> params = entry.lock();
        if (!params)
            continue;
        if (const XML::Node* child = node.GetChild(params->GetName()))
            params->Load(*child);
    }
    m_lastLoaded = node;
}

void InputBaseParams::Save(XML::Node& node) const
{
    node.AddAttribute(XML::Attribute(L"MOUSE_INPUT", mouseInput));
    node.AddAttribute(XML::Attribute(L"KEY_INPUT", keyInput));
    node.AddAttribute(XML::Attribute(L"JOY_INPUT", joyInput));
    node.AddAttribute(XML::Attribute(L"SCAN_DBL_CLICKS", scanDoubleClicks));
    node.AddAttribute(XML::Attribute(L"USE_SYSTEM_DBL_CLICK_TIME", useSystemDoubleClickTime));
    node.AddAttribute(XML::Attribute(L"DBL_CLICK_TIME", doubleClickTime));
    for (const auto& entry : m_pluginParams) {
        const std::shared_ptr<IInputParams> params = entry.lock();
        if (!params)
            continue;
        XML::Node& child = node.AddChild(XML::Node(params->GetName()));
        params->Save(child);
    }
}

void InputBaseParams::AddPluginParams(const std::shared_ptr<IInputParams>& params)
{
    if (!params)
        return;
    std::erase_if(m_pluginParams, [](const auto& entry) { return entry.expired(); });
    m_pluginParams.push_back(params);
    if (const XML::Node* child = m_lastLoaded.GetChild(params->GetName()))
        params->Load(*child);
}

void InputBaseParams::RemovePluginParams(const IInputParams* params)
{
    // An ended block's address may have been reused; expired entries go as well.
    std::erase_if(m_pluginParams, [&](const auto& entry) {
        const std::shared_ptr<IInputParams> live = entry.lock();
        return !live || live.get() == params;
    });
}

} // namespace Engine
