/*
 * Fills the process-wide texture settings from two sources, the start options and an XML node.
 * Both write the same static atomics, so where they set the same value the later call wins. The
 * base load limits are a structure rather than a single value, and both sources edit them through
 * the Change function of one shared LoopSetting.
 */
#include "engine/engine/rendering/TextureManager.h"

#include <atomic>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/StringUtils.h"
#include "engine/engine/foundation/ValueText.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "platform/kernel/Clock.h"

namespace Engine {
namespace {

using XML::IsSwitchOn;
using XML::ReadValue;

// Up to three numbers: maximum, minimum, ratio. A number not above 0 switches its limit off and
// keeps the stored value; a missing one leaves its limit as it is.
void ApplyBaseLoadParams(const std::wstring& value)
{
    const std::vector<std::wstring> pieces = SplitString(value, L' ');
    TextureManager::GetBaseLoadParams().Change([&pieces](TextureLoadParams& params) {
        // "2048 0 0.5" sets the maximum to 2048 and the ratio to 0.5 with their switches on, and
        // turns the minimum off while minSize keeps its number. "2048" alone touches only the
        // maximum.
        if (pieces.size() > 0) {
            const auto maxSize = ReadValue<std::int32_t>(pieces[0]);
            params.useMaxSize = maxSize > 0;
            if (params.useMaxSize)
                params.maxSize = maxSize;
        }
        if (pieces.size() > 1) {
            const auto minSize = ReadValue<std::int32_t>(pieces[1]);
            params.useMinSize = minSize > 0;
            if (params.useMinSize)
                params.minSize = minSize;
        }
        if (pieces.size() > 2) {
            const auto ratio = ReadValue<float>(pieces[2]);
            params.useSizeRatio = ratio > 0.0f;
            if (params.useSizeRatio)
                params.sizeRatio = ratio;
        }
    });
}

// A missing key keeps the setting.
template <class Value>
void ReadAttribute(const XML::Node& node, std::atomic<Value>& setting, const wchar_t* key)
{
    // GetAttribute fills a plain value, so the atomic is read into a local first. Storing only
    // when the key was found keeps an absent key from writing an old value over another thread's
    // change.
    Value value = setting.load();
    if (node.GetAttribute(value, key))
        setting.store(value);
}

} // namespace

std::atomic<std::uint32_t>& TextureManager::SharedTickCount()
{
    // Initialised once even when several threads make the first call together; all callers then
    // share this one atomic.
    static std::atomic<std::uint32_t> tickCount{Platform::GetTickCount()};
    return tickCount;
}

LoopSetting<TextureLoadParams>& TextureManager::GetBaseLoadParams()
{
    // Built on the first call, so it does not depend on the order in which static objects of
    // different source files are initialised.
    static LoopSetting<TextureLoadParams> params(LoopChanges::Render());
    return params;
}

void TextureManager::ApplyInitParameters(const StartOptions& options)
{
    for (const auto& [key, value] : options) {
        // Keys are compared exactly, case included; one that matches no branch falls through
        // without effect.
        if (key == L"TEXTURE_LOAD_THREADS")
            LoadThreads = ReadValue<std::int32_t>(ReplaceChar(value, L'"', 0));
        else if (key == L"TEXTURE_MODIFY_INTERNAL_TIMER_ON_RESUME")
            ModifyInternalTimerOnResume = IsSwitchOn(value);
        else if (key == L"TEXTURE_SUSPEND_ON_TEX_CREATE")
            SuspendOnTexCreate = IsSwitchOn(value);
        else if (key == L"TEXTURE_SUSPEND_ON_TEX_LOAD")
            SuspendOnTexLoad = IsSwitchOn(value);
        else if (key == L"TEXTURE_OVERRIDE_AUTO_SUSPEND")
            DefaultAutoSuspend = IsSwitchOn(value);
        else if (key == L"TEXTURE_OVERRIDE_AUTO_SUSPEND_TIME")
            DefaultAutoSuspendTime = ReadValue<std::int32_t>(value);
        else if (key == L"TEXTURE_BASE_LOAD_PARAMS")
            ApplyBaseLoadParams(value);
    }
}

void TextureManager::LoadTextureParams(const XML::Node& node)
{
    // The keys differ from the start options' for the same setting: DEFAULT_AUTO_SUSPEND here and
    // TEXTURE_OVERRIDE_AUTO_SUSPEND there both set DefaultAutoSuspend. UseOmpThreads is read only
    // here, LoadThreads only from the start options.
    ReadAttribute(node, ModifyInternalTimerOnResume, L"MODIFY_INTERNAL_TIMER_ON_RESUME");
    ReadAttribute(node, UseOmpThreads, L"USE_OMP_THREADS");
    ReadAttribute(node, SuspendOnTexCreate, L"SUSPEND_ON_TEX_CREATE");
    ReadAttribute(node, SuspendOnTexLoad, L"SUSPEND_ON_TEX_LOAD");
    ReadAttribute(node, DefaultAutoSuspend, L"DEFAULT_AUTO_SUSPEND");
    ReadAttribute(node, DefaultAutoSuspendTime, L"DEFAULT_AUTO_SUSPEND_TIME");
    // Limits that the child does not mention keep what a start option may have given them.
    if (const XML::Node* baseLoadParams = node.GetChild(L"BASE_LOAD_PARAMS"))
        GetBaseLoadParams().Change([baseLoadParams](TextureLoadParams& params) { params.Load(*baseLoadParams); });
}

} // namespace Engine
