#include "engine/engine/rendering/FFD.h"

#include <algorithm>
#include <sstream>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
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

FFD::FFD()
    : FFD(3, 3, QUAD<float>())
{
}

FFD::FFD(int pointsX, int pointsY, const QUAD<float>& quad)
{
    SetCounts(pointsX, pointsY);
    Place(quad);
}

FFD::FFD(const XML::Node& node)
{
    QUAD<float> quad;
    if (const XML::Node* initQuad = node.GetChild(L"INIT_QUAD"))
        quad.Load(*initQuad, true);
    int pointsX = m_pointsX;
    int pointsY = m_pointsY;
    if (const XML::Attribute* points = node.FindAttribute(L"CONTROL_PTS")) {
        std::wistringstream stream(points->GetText());
        if (stream >> pointsX) {
            pointsY = pointsX;
            stream >> pointsY;
        }
    }
    if (const XML::Attribute* mode = node.FindAttribute(L"INTERPOL_MODE"))
        m_mode = FFDInterpolMode::FromString(mode->GetText());
    SetCounts(pointsX, pointsY);
    Place(quad);
}

void FFD::SetCounts(int pointsX, int pointsY)
{
    // Fewer than two points leave no cell to divide by; the table size is bounded so one node
    // cannot claim the memory.
    constexpr int kMaxPoints = 1024;
    const int clampedX = std::clamp(pointsX, 2, kMaxPoints);
    const int clampedY = std::clamp(pointsY, 2, kMaxPoints);
    if ((clampedX != pointsX || clampedY != pointsY) && Log::IsReported(LogSeverity::WARN, LogLevel::L1))
        Log(LogSeverity::WARN, LogLevel::L1).Get(nullptr)
            << "Engine::FFD::FFD" << " Control points " << pointsX << " x " << pointsY << " out of range, using "
            << clampedX << " x " << clampedY;
    m_pointsX = clampedX;
    m_pointsY = clampedY;
}

void FFD::Place(const QUAD<float>& quad)
{
    m_table.assign(Index(m_pointsX + kMargin), std::vector<FFD_ControlPoint>(Index(m_pointsY + kMargin)));
    const float cellsX = static_cast<float>(GetCellsX());
    const float cellsY = static_cast<float>(GetCellsY());
    for (int i = 0; i < m_pointsX; ++i) {
        for (int j = 0; j < m_pointsY; ++j) {
            FFD_ControlPoint& point = GetControlPoint(i, j);
            point.relative = cml::vector2f(static_cast<float>(i) / cellsX, static_cast<float>(j) / cellsY);
            point.rest = quad.GetRelPoint(point.relative);
            point.current = point.rest;
        }
    }
    m_changed = true;
}

} // namespace Engine
