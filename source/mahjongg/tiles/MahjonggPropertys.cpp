/*
 * Loads, stores and hands out the game options shared by levels and tile drawing, and manages
 * which tile set is current. LoadSteinSets fills the set map and the slice triples; Load then
 * overrides single settings and may choose a set by name, which works only for sets already in the
 * map. SetActualSteinSet and SetSliceQuality both announce their changes through SteinSetChanged,
 * whose listeners run inside the call.
 */
#include "mahjongg/tiles/MahjonggPropertys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/ValueList.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/tiles/SteinSet.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"MahjonggPropertys", L"MAHJONGG");

// A view onto the vector's own two floats, so a read through it writes straight into the setting;
// it must not outlive the vector.
std::span<float> Pair(cml::vector2f& value)
{
    return {value.data(), 2};
}

// A pair whose missing second number repeats the first.
void ReadPair(const Engine::XML::Node& node, const wchar_t* key, cml::vector2f& value)
{
    node.GetFloatValues(key, Pair(value), false);
}

// The combined key sets both of its pair, then each specific key its own.
void ReadPairs(const Engine::XML::Node& node, const std::wstring& key, cml::vector2f& orth, cml::vector2f& threeD)
{
    // Starts without a value and is used only when the combined key was read.
    cml::vector2f both;
    if (node.GetFloatValues(key, Pair(both), false))
        orth = threeD = both;
    // Read after the combined key so that a specific key wins for its own view.
    ReadPair(node, (key + L"_ORTH").c_str(), orth);
    ReadPair(node, (key + L"_3D").c_str(), threeD);
}

// One number sets all three places; two set low, then current and high.
template <class T>
void ReadTriple(const Engine::XML::Node& node, const wchar_t* key, SettingTriple<T>& triple)
{
    const Engine::XML::Attribute* attribute = node.FindAttribute(key);
    // A missing or empty attribute leaves the triple as it was.
    if (attribute == nullptr)
        return;
    const Engine::XML::ValueList values(attribute->GetText(), L' ');
    if (values.Size() == 0)
        return;
    std::array<T, 2> read{};
    if constexpr (std::is_same_v<T, float>)
        values.GetFloats(read, true);
    else
        values.GetULongs(read);
    // "5" gives 5 in all three places; "2 8" gives low 2 with current and high 8. Values after the
    // second are ignored.
    if (values.Size() == 1)
        triple = {read[0], read[0], read[0]};
    else
        triple = {read[1], read[0], read[1]};
}

// low + (high - low) x factor in float, truncated into the unsigned range.
std::uint32_t Interpolate(const SettingTriple<std::uint32_t>& triple, float factor)
{
    // Working in float lets high lie below low: the difference turns negative where unsigned
    // arithmetic would wrap. Low 2, high 10 and factor 0.5 give 6.
    const float low = static_cast<float>(triple.low);
    const float value = low + (static_cast<float>(triple.high) - low) * factor;
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(value > 0.0f))
        return 0;
    // The bound is 2 to the power of 32, which float represents exactly; converting a value at or
    // above it to 32 bits would be undefined behaviour.
    if (value >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(value);
}

} // namespace

MahjonggPropertys::MahjonggPropertys()
    : MahjonggPropertys(*Engine::MyEngine::Instance().GetRenderer())
{
}

// The texture manager is held by a weak pointer, so the options don't keep it alive.
MahjonggPropertys::MahjonggPropertys(Engine::IRenderer& renderer)
    : m_renderer(&renderer)
    , m_textureManager(renderer.CreateTextureManager())
{
    SetSliceQuality(1.0f);
}

MahjonggPropertys::~MahjonggPropertys() = default;

// Can run several times on one object: each key overwrites only its own setting, and a few keys
// also set a companion, which makes their order matter.
void MahjonggPropertys::Load(const Engine::XML::Node& node)
{
    Settings& s = m_settings;
    node.GetAttribute(s.useHqWindowRendering, L"USE_HQ_WINDOWRENDERING");
    node.GetAttribute(s.usePerspective, L"USE_PERSPECTIVE");
    node.GetAttribute(s.showNotMoveable, L"SHOW_NOT_MOVEABLE");
    std::wstring text;
    if (node.GetAttribute(text, L"NOT_MOVEABLE_COLOR"))
        Engine::ParseColor(text, s.notMoveableColor);
    node.GetAttribute(s.maxMixTime, L"MAX_MIX_TIME");
    node.GetAttribute(s.maxScaleWindow, L"MAX_SCALE_WINDOW");
    node.GetAttribute(s.minScaleWindow, L"MIN_SCALE_WINDOW");
    // The default follows this key first, and its own key may then override it: "MAX_SCALE_GES"
    // 0.4 alone sets both to 0.4.
    if (node.GetAttribute(s.maxScaleGes, L"MAX_SCALE_GES"))
        s.maxScaleGesDefault = s.maxScaleGes;
    node.GetAttribute(s.maxScaleGesDefault, L"MAX_SCALE_GES_DEFAULT");
    ReadPairs(node, L"EXTRA_SCALE_REL", s.extraScaleRelOrth, s.extraScaleRel3D);
    ReadPairs(node, L"EXTRA_SCALE_ABS", s.extraScaleAbsOrth, s.extraScaleAbs3D);
    ReadPairs(node, L"EXTRA_SCALE_MIN_ABS", s.extraScaleMinAbsOrth, s.extraScaleMinAbs3D);
    node.GetAttribute(s.canSetPosition, L"CAN_SET_POSITION");
    node.GetAttribute(s.autoCenter, L"AUTO_CENTER");
    node.GetAttribute(s.dragonOnlyFirst, L"DRAGON_ONLY_FIRST");
    node.GetAttribute(s.ignoreBonus, L"IGNORE_BONUS");
    node.GetAttribute(s.pharaoThinkTime, L"PHARAO_THINK_TIME");
    node.GetAttribute(s.pharaoPostThinkTime, L"PHARAO_POST_THINK_TIME");
    if (node.GetAttribute(text, L"FORCE_AUTO_MIX"))
        s.forceAutoMix = Engine::TriState::FromString(text);
    if (node.GetAttribute(text, L"MIX_MODE"))
        s.mixMode = MixMode::FromString(text);
    node.GetAttribute(s.mixSpeed, L"MIX_SPEED");
    node.GetAttribute(s.mixEbene, L"MIX_EBENE");
    node.GetAttribute(s.constantMixSpeed, L"CONSTANT_MIX_SPEED");
    node.GetAttribute(s.alternateMix, L"ALTERNATE_MIX");
    node.GetAttribute(s.mixEbenenWait, L"MIX_EBENEN_WAIT");
    node.GetAttribute(s.startWaitPause, L"START_WAIT_PAUSE");
    node.GetAttribute(s.startMoveSpeed, L"START_MOVE_SPEED");
    node.GetAttribute(s.startMoveWait, L"START_MOVE_WAIT");
    node.GetAttribute(s.maxComboMultiplier, L"MAX_COMBO_MULTIPLIER");
    // A start of 5 without "COMBO_END_AT" also puts the end at 5, replacing any end from an
    // earlier Load.
    if (node.GetAttribute(s.comboStartAt, L"COMBO_START_AT"))
        s.comboEndAt = s.comboStartAt;
    node.GetAttribute(s.comboEndAt, L"COMBO_END_AT");
    // The listeners of SteinSetChanged run here, before the point keys below have been read.
    if (node.GetAttribute(text, L"ACTUAL_STEINSET"))
        SetActualSteinSet(text);
    // Builds keys such as "POINTS_BONUS" from the event names; END is the array's size and not an
    // event.
    for (std::int32_t event = PointsEvent::NORMAL; event < PointsEvent::END; ++event)
        node.GetAttribute(s.points[static_cast<std::size_t>(event)], L"POINTS_" + PointsEvent::ToString(event));
    node.GetAttribute(s.mixTippUndoNeedPoints, L"MIX_TIPP_UNDO_NEED_POINTS");
}

void MahjonggPropertys::Save(Engine::XML::Node& node) const
{
    node.AddAttribute(Engine::XML::Attribute(L"USE_HQ_WINDOWRENDERING", m_settings.useHqWindowRendering));
    node.AddAttribute(Engine::XML::Attribute(L"USE_PERSPECTIVE", m_settings.usePerspective));
    node.AddAttribute(Engine::XML::Attribute(L"SHOW_NOT_MOVEABLE", m_settings.showNotMoveable));
    node.AddAttribute(Engine::XML::Attribute(L"NOT_MOVEABLE_COLOR", Engine::ColorToText(m_settings.notMoveableColor)));
    node.AddAttribute(Engine::XML::Attribute(L"MAX_MIX_TIME", m_settings.maxMixTime));
    // Without a current set the key is left out, so loading the saved node chooses none.
    if (m_actual)
        node.AddAttribute(Engine::XML::Attribute(L"ACTUAL_STEINSET", m_actual->GetName()));
}

void MahjonggPropertys::LoadSteinSets(const Engine::XML::Node& node)
{
    const std::vector<const Engine::XML::Node*> files = node.GetChildren(L"STEINSET_FILE");
    if (files.size() > kMaxSetFiles && s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
            << L"Mahjongg::MahjonggPropertys::LoadSteinSets " << files.size()
            << L" \"STEINSET_FILE\" entries, only the first " << kMaxSetFiles << L" are loaded";
    for (std::size_t i = 0; i < files.size() && i < kMaxSetFiles; ++i) {
        Engine::XML::Node file;
        // An entry that fails to load is skipped, but it still counts towards the limit.
        if (!Engine::XML::NodeFile::LoadDescribed(file, *files[i]))
            continue;
        // Only the set in use reads its textures, when it is made so.
        auto set = std::make_shared<SteinSet>(file, m_textureManager, true);
        // When the name is already taken, try_emplace leaves the new set unmoved, and it is
        // destroyed at the end of this round.
        m_sets.try_emplace(set->GetName(), std::move(set));
    }
    node.GetAttribute(m_settings.scaleMultEbene, L"SCALEMULTEBENE");
    ReadTriple(node, L"MAX_SHIFT", m_maxShift);
    ReadTriple(node, L"SLICE_EVERY_N_PIXEL", m_sliceEveryNPixel);
    ReadTriple(node, L"MAX_SLICES", m_maxSlices);
    ReadTriple(node, L"MIN_SLICES", m_minSlices);
    // A set chosen while an earlier list was loaded stays current.
    if (!m_actual && !m_sets.empty())
        SetActualSteinSet(m_sets.begin()->first);
    // The others wait, without their textures, until one is chosen.
    for (const auto& [name, set] : m_sets) {
        if (set != m_actual)
            set->SetActive(false);
    }
}

void MahjonggPropertys::SetSliceQuality(float factor)
{
    // Outside [0, 1] the interpolation would leave the range between the two values.
    if (std::isnan(factor))
        return;
    // NaN has to be rejected before this point, because clamp would pass it through.
    factor = std::clamp(factor, 0.0f, 1.0f);
    if (factor == m_sliceQuality)
        return;
    m_sliceQuality = factor;
    bool changed = false;
    for (SettingTriple<std::uint32_t>* triple : {&m_sliceEveryNPixel, &m_maxSlices, &m_minSlices}) {
        const std::uint32_t current = Interpolate(*triple, factor);
        // Compares the truncated results: with low 0 and high 4, going from 0.5 to 0.6 gives 2
        // both times and doesn't count as a change.
        changed = changed || current != triple->current;
        triple->current = current;
    }
    if (changed && m_actual) {
        // The local copy keeps the set alive for the whole emit, even if a listener makes another
        // one current.
        const std::shared_ptr<SteinSet> current = m_actual;
        SteinSetChanged.emit(*current);
    }
}

std::shared_ptr<SteinSet> MahjonggPropertys::GetActualSteinSet() const
{
    if (!m_actual)
        throw Engine::error(L"No Steinset set!");
    return m_actual;
}

void MahjonggPropertys::SetActualSteinSet(const std::wstring& name)
{
    const auto found = m_sets.find(name);
    if (found == m_sets.end())
        return;
    // Choosing the current set again switches it off here and on again below.
    if (m_actual)
        m_actual->SetActive(false);
    // A set loads its textures when first made active: before it is the current one.
    found->second->SetActive(true);
    m_actual = found->second;
    // Copied for the emit for the same reason as in SetSliceQuality: a listener may replace
    // m_actual.
    const std::shared_ptr<SteinSet> current = m_actual;
    SteinSetChanged.emit(*current);
}

void MahjonggPropertys::ReleaseTextureManager()
{
    if (m_renderer != nullptr)
        m_renderer->ReleaseTextureManager(m_textureManager);
    // From here on GetTextureManager returns an empty pointer.
    m_textureManager.reset();
}

void MahjonggPropertys::SelectMaxShift(bool perspective)
{
    // Reading "MAX_SHIFT" leaves the length without perspective current, so this has to follow the
    // loading of a tile-set list for the perspective length to apply.
    m_maxShift.current = perspective ? m_maxShift.low : m_maxShift.high;
}

} // namespace Mahjongg
