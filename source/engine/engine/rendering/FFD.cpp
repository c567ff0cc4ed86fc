#include "engine/engine/rendering/FFD.h"

#include <sstream>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueText.h"

namespace Engine {
namespace {

template <class Value>
void ReadInto(std::atomic<Value>& target, const std::wstring& text)
{
    std::wistringstream stream(text);
    Value value{};
    stream >> value;
    target.store(value);
}

// A missing key keeps the setting.
template <class Value>
void ReadAttribute(const XML::Node& node, std::atomic<Value>& setting, const wchar_t* key)
{
    Value value = setting.load();
    if (node.GetAttribute(value, key))
        setting.store(value);
}

} // namespace

FFD::GlobalParams& FFD::GlobalParams::operator=(const GlobalParams& other)
{
    timeStep.store(other.timeStep.load());
    maxAcceleration.store(other.maxAcceleration.load());
    maxVelocity.store(other.maxVelocity.load());
    damping.store(other.damping.load());
    useFFD.store(other.useFFD.load());
    return *this;
}

FFD::GlobalParams& FFD::GetGlobalParams()
{
    static GlobalParams params;
    return params;
}

void FFD::ApplyParams(const StartOptions& options)
{
    GlobalParams& params = GetGlobalParams();
    for (const auto& [key, value] : options) {
        if (key == L"FFD_TIMESTEPS")
            ReadInto(params.timeStep, value);
        else if (key == L"FFD_MAX_ACC")
            ReadInto(params.maxAcceleration, value);
        else if (key == L"FFD_MAX_VEL")
            ReadInto(params.maxVelocity, value);
        else if (key == L"FFD_DAMPING")
            ReadInto(params.damping, value);
        else if (key == L"USE_FFD")
            params.useFFD.store(XML::IsSwitchOn(value));
    }
}

void FFD::LoadParams(const XML::Node& node)
{
    GlobalParams& params = GetGlobalParams();
    ReadAttribute(node, params.timeStep, L"TIMESTEPS");
    // The key is spelt so in every stored init file.
    ReadAttribute(node, params.maxAcceleration, L"MAX_ACCELAERATION");
    ReadAttribute(node, params.maxVelocity, L"MAX_VELOCITY");
    ReadAttribute(node, params.damping, L"DAMPING");
    ReadAttribute(node, params.useFFD, L"USE_FFD");
}

} // namespace Engine
