#include "engine/engine/gui/GUIWindowColorLinear.h"

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"

namespace Engine {

namespace {

const std::wstring kR = L"R";
const std::wstring kG = L"G";
const std::wstring kB = L"B";
const std::wstring kA = L"A";

const cml::vector4f kRest(1.0f, 1.0f, 1.0f, 1.0f);

// Reads the key's colours separated by blanks: the first sets the colours from first to last,
// the second those from second to last. Each is read over the colour it sets first, which keeps
// the channels a text leaves out.
void LoadColors(const XML::Node& node, const wchar_t* key, std::array<cml::vector4f, 4>& colors, int first,
                int second, int last)
{
    const XML::Attribute* attribute = node.FindAttribute(key);
    if (attribute == nullptr)
        return;
    const std::vector<std::wstring> texts = SplitString(attribute->GetText(), L' ');
    for (std::size_t i = 0; i < texts.size() && i < 2; ++i) {
        const int from = i == 0 ? first : second;
        cml::vector4f color = colors[static_cast<std::size_t>(from)];
        ParseColor(texts[i], color);
        for (int index = from; index <= last; ++index)
            colors[static_cast<std::size_t>(index)] = color;
    }
}

} // namespace

GUIWindowColorLinear::GUIWindowColorLinear()
    : m_leg(kRest)
{
    if (m_pulsate)
        m_pulsatePhase = DrawPulsatePhase();
    StartLeg();
}

GUIWindowColorLinear::GUIWindowColorLinear(const GUIWindowColorLinear& other)
    : GUIWindowAnimator(other)
    , m_leg(other.m_leg)
    , m_colors(other.m_colors)
    , m_pulsate(other.m_pulsate)
    , m_pulsatePhase(other.m_pulsatePhase)
    , m_digital(other.m_digital)
{
    m_leg.interpolation.running = true;
    StartLeg();
}

std::unique_ptr<GUIWindowAnimator> GUIWindowColorLinear::Clone() const
{
    return std::make_unique<GUIWindowColorLinear>(*this);
}

void GUIWindowColorLinear::StartLeg()
{
    m_leg.Restart(m_initInMotion, kRest, [this] { return NextColor(); });
}

void GUIWindowColorLinear::Load(const XML::Node& node)
{
    GUIWindowAnimator::Load(node);
    LoadTimeKeys(node, m_leg);
    node.GetAttribute(m_digital, L"DIGITAL");
    LoadColors(node, L"COLOR", m_colors, 0, 2, 3);
    LoadColors(node, L"COLOR_MIN", m_colors, 0, 1, 1);
    LoadColors(node, L"COLOR_MAX", m_colors, 2, 3, 3);
    node.GetAttribute(m_pulsate, L"PULSATE");
    if (m_pulsate)
        m_pulsatePhase = DrawPulsatePhase();
    StartLeg();
}

GUIWindowColorLinear::Color GUIWindowColorLinear::NextColor()
{
    Color color;
    if (RunProgram(m_pulsate ? &m_pulsatePhase : nullptr) && ReadOutputs({&kR, &kG, &kB, &kA}, color.data()))
        return color;
    if (!m_pulsate) {
        const float k = Rand(0.0f, 1.0f);
        return m_colors[0] * (1.0f - k) + m_colors[3] * k;
    }
    const bool old = m_pulsatePhase;
    m_pulsatePhase = !old;
    const float k = Rand(0.0f, 1.0f);
    return old ? m_colors[0] * (1.0f - k) + m_colors[1] * k : m_colors[2] * (1.0f - k) + m_colors[3] * k;
}

GUIWindowColorLinear::Color GUIWindowColorLinear::GetFactor() const
{
    const auto& interpolation = m_leg.interpolation;
    if (m_digital)
        return interpolation.position < 0.5f ? interpolation.start : interpolation.end;
    return interpolation.current;
}

int GUIWindowColorLinear::Advance(const float& step)
{
    m_leg.Step(step, [] {}, [this] { return NextColor(); });
    return kColorChanged;
}

void GUIWindowColorLinear::AnimateColor(cml::vector4f& color, float weight)
{
    const Color factor = GetFactor();
    for (int channel = 0; channel < 4; ++channel)
        color[channel] *= factor[channel] * weight + (1.0f - weight);
}

} // namespace Engine
