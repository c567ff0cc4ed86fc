/*
 * Checks the static settings of TextureManager: their starting values, then what an XML node and a
 * list of key and value pairs make of them. The settings belong to the whole process, so a test
 * that writes them first creates a TextureSettingsGuard, which puts the old values back when its
 * scope ends. The test of the initial values has no guard and depends on this, since it fails if
 * anything run before it in the process leaves a setting changed.
 */
#include "engine/engine/rendering/TextureManager.h"

#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "engine/engine/foundation/StringUtils.h"

namespace {

using Engine::TextureLoadParams;
using Engine::TextureManager;

constexpr std::int32_t kIntMax = 2147483647;

TEST(TextureSettings, StartWithTheirInitialValues)
{
    EXPECT_TRUE(TextureManager::ModifyInternalTimerOnResume);
    EXPECT_FALSE(TextureManager::SuspendOnTexCreate);
    EXPECT_FALSE(TextureManager::SuspendOnTexLoad);
    EXPECT_FALSE(TextureManager::DefaultAutoSuspend);
    EXPECT_EQ(TextureManager::DefaultAutoSuspendTime.load(), 5000);
    EXPECT_EQ(TextureManager::ActiveAutoSuspendSlots.load(), 0xFFFFFFFFu);
    const TextureLoadParams base = TextureManager::GetBaseLoadParams().GetLatest();
    EXPECT_EQ(base.minSize, 0);
    EXPECT_EQ(base.maxSize, kIntMax);
    EXPECT_FLOAT_EQ(base.sizeRatio, 1.0f);
    EXPECT_FALSE(base.useMinSize || base.useMaxSize || base.useSizeRatio);
}

TEST(TextureSettings, TheInitNodeSetsWhatItNamesAndReadsItsBaseLoadParameters)
{
    TextureTest::TextureSettingsGuard guard;
    // The node below has no key for the time, so this value must survive the load.
    TextureManager::DefaultAutoSuspendTime = 1234;
    TextureManager::LoadTextureParams(TextureTest::ParseNode(
        L"<TEXTURE_PARAMS MODIFY_INTERNAL_TIMER_ON_RESUME=\"0\" SUSPEND_ON_TEX_CREATE=\"1\" "
        L"SUSPEND_ON_TEX_LOAD=\"1\" DEFAULT_AUTO_SUSPEND=\"1\">"
        L"<BASE_LOAD_PARAMS MAX_SIZE=\"1024\" SIZE_VERH=\"0.5\" USE_SIZE_VERH=\"1\"/></TEXTURE_PARAMS>"));

    EXPECT_FALSE(TextureManager::ModifyInternalTimerOnResume);
    EXPECT_TRUE(TextureManager::SuspendOnTexCreate);
    EXPECT_TRUE(TextureManager::SuspendOnTexLoad);
    EXPECT_TRUE(TextureManager::DefaultAutoSuspend);
    EXPECT_EQ(TextureManager::DefaultAutoSuspendTime.load(), 1234);
    const TextureLoadParams base = TextureManager::GetBaseLoadParams().GetLatest();
    EXPECT_EQ(base.maxSize, 1024);
    // MAX_SIZE alone also turns its switch on; the minimum is not named and stays off.
    EXPECT_TRUE(base.useMaxSize);
    EXPECT_FLOAT_EQ(base.sizeRatio, 0.5f);
    EXPECT_TRUE(base.useSizeRatio);
    EXPECT_FALSE(base.useMinSize);
}

TEST(TextureSettings, OptionsSwitchOnForAnyValueButZero)
{
    struct {
        const wchar_t* key;
        const wchar_t* value;
        // A reference to the process-wide setting itself, so the check reads what the option
        // wrote.
        std::atomic<bool>& setting;
        bool expected;
    } cases[] = {
        {L"TEXTURE_SUSPEND_ON_TEX_LOAD", L"false", TextureManager::SuspendOnTexLoad, true},
        {L"TEXTURE_SUSPEND_ON_TEX_LOAD", L"0", TextureManager::SuspendOnTexLoad, false},
        {L"TEXTURE_SUSPEND_ON_TEX_CREATE", L"", TextureManager::SuspendOnTexCreate, true},
        {L"TEXTURE_OVERRIDE_AUTO_SUSPEND", L"1", TextureManager::DefaultAutoSuspend, true},
        {L"TEXTURE_MODIFY_INTERNAL_TIMER_ON_RESUME", L"0", TextureManager::ModifyInternalTimerOnResume, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(std::wstring(c.key) + L"=" + c.value));
        TextureTest::TextureSettingsGuard guard;
        // Starts from the opposite value, so a case fails if its option is ignored.
        c.setting = !c.expected;
        TextureManager::ApplyInitParameters({{c.key, c.value}});
        EXPECT_EQ(c.setting.load(), c.expected);
    }
}

TEST(TextureSettings, TheAutoSuspendTimeOptionReadsADecimalNumber)
{
    TextureTest::TextureSettingsGuard guard;
    TextureManager::ApplyInitParameters({{L"TEXTURE_OVERRIDE_AUTO_SUSPEND_TIME", L"750"}});
    EXPECT_EQ(TextureManager::DefaultAutoSuspendTime.load(), 750);
    // Text without a number gives 0 and replaces the 750 set above; it does not keep the old time.
    TextureManager::ApplyInitParameters({{L"TEXTURE_OVERRIDE_AUTO_SUSPEND_TIME", L"soon"}});
    EXPECT_EQ(TextureManager::DefaultAutoSuspendTime.load(), 0);
}

TEST(TextureSettings, BaseLoadParametersOptionTakesMaximumMinimumAndRatio)
{
    // Fields are minimum, maximum, their two switches, ratio and its switch. The option gives
    // maximum, minimum and ratio in that order. A zero turns the switch off but keeps the stored
    // number: "512 0 0.5" leaves minSize at 100 with useMinSize false. Numbers left out change
    // nothing, and extra spaces are skipped.
    const TextureLoadParams before{100, 900, true, true, 0.25f, true};
    struct {
        const wchar_t* value;
        TextureLoadParams expected;
    } cases[] = {
        {L"512 0 0.5", {100, 512, false, true, 0.5f, true}},
        {L"512", {100, 512, true, true, 0.25f, true}},
        {L"  0   64 ", {64, 900, true, false, 0.25f, true}},
        {L"0 0 0", {100, 900, false, false, 0.25f, false}},
        {L"", before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Engine::ToNarrowString(c.value));
        TextureTest::TextureSettingsGuard guard;
        // Set again for each case, because the option changes only the parts it names.
        TextureManager::GetBaseLoadParams().Set(before);
        TextureManager::ApplyInitParameters({{L"TEXTURE_BASE_LOAD_PARAMS", c.value}});
        EXPECT_EQ(TextureManager::GetBaseLoadParams().GetLatest(), c.expected);
    }
}

} // namespace
