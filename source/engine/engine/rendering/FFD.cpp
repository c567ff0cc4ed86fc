#include "engine/engine/rendering/FFD.h"

#include <sstream>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueText.h"

namespace Engine {
namespace {

template <class Value>
void ReadInto(Value& target, const std::wstring& text)
{
    std::wistringstream stream(text);
    Value value{};
    stream >> value;
    target = value;
}

} // namespace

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
            params.useFFD = XML::IsSwitchOn(value);
    }
}

void FFD::LoadParams(const XML::Node& node)
{
    GlobalParams& params = GetGlobalParams();
    node.GetAttribute(params.timeStep, L"TIMESTEPS");
    // The key is spelt so in every stored init file.
    node.GetAttribute(params.maxAcceleration, L"MAX_ACCELAERATION");
    node.GetAttribute(params.maxVelocity, L"MAX_VELOCITY");
    node.GetAttribute(params.damping, L"DAMPING");
    node.GetAttribute(params.useFFD, L"USE_FFD");
}

} // namespace Engine
