#include "engine/engine/rendering/FFD.h"

#include <string>

#include "engine/engine/foundation/Node.h"

namespace Engine {
namespace {

template <class T>
void Read(std::atomic<T>& setting, const XML::Node& node, const std::wstring& key)
{
    T value{};
    if (node.GetAttribute(value, key))
        setting.store(value);
}

} // namespace

FFD::Params& FFD::GetParams()
{
    static Params params;
    return params;
}

void FFD::LoadParams(const XML::Node& node)
{
    Params& params = GetParams();
    Read(params.timeSteps, node, L"TIMESTEPS");
    // The key is spelt so in every stored init file.
    Read(params.maxAcceleration, node, L"MAX_ACCELAERATION");
    Read(params.maxVelocity, node, L"MAX_VELOCITY");
    Read(params.damping, node, L"DAMPING");
    Read(params.useFFD, node, L"USE_FFD");
}

} // namespace Engine
