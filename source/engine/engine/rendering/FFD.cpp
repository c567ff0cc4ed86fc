#include "engine/engine/rendering/FFD.h"

#include <sstream>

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
            params.useFFD = value != L"0";
    }
}

} // namespace Engine
