#include "engine/engine/rendering/BaseTexture.h"

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TextureTestSupport.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/foundation/TimeCounter.h"
#include "engine/engine/foundation/UpdateClock.h"
#include "engine/engine/rendering/BaseTextureInfo.h"
#include "platform/kernel/Clock.h"
#include "support/CpuTexture2D.h"
#include "support/LogLines.h"

namespace {

using Engine::TextureManager;
using Engine::XML::Node;
using TestSupport::CpuTexture2D;
using Color = Engine::Texture2D::Color;

std::vector<Color> Opaque(std::size_t count)
{
    return std::vector<Color>(count, Color(1.0f, 1.0f, 1.0f, 1.0f));
}

std::wstring AttributeText(const Node& node, const std::wstring& key)
{
    const Engine::XML::Attribute* attribute = node.FindAttribute(key);
    return attribute ? attribute->GetText() : L"(missing)";
}

// The lines of the texture log that start with the method.
std::vector<std::wstring> LinesOf(const Engine::LogCapture& capture, const std::wstring& method)
{
    std::vector<std::wstring> lines;
    for (const std::wstring& message : TestSupport::LogMessages(capture)) {
        if (message.starts_with(method + L" "))
            lines.push_back(message);
    }
    return lines;
}

// Lets INF lines of every detail through while it lives.
class InfoLines {
public:
    InfoLines()
        : m_previous(Engine::Log::ReportingLevel(Engine::LogSeverity::INFO).exchange(Engine::LogLevel::L4))
    {
    }
    ~InfoLines() { Engine::Log::ReportingLevel(Engine::LogSeverity::INFO).store(m_previous); }

private:
    std::int32_t m_previous;
};

class BaseTextureTest : public testing::Test {
protected:
    TextureTest::TextureSettingsGuard settings;
    TextureTest::SignalRenderer renderer;
};

// Resuming takes the time the fake clock is moved by.
class SlowTexture final : public CpuTexture2D {
public:
    SlowTexture(Engine::IRenderer* renderer, Platform::FakeClock& clock)
        : CpuTexture2D(renderer)
        , m_clock(clock)
    {
    }

protected:
    bool resumeImpl() override
    {
        m_clock.Advance(std::chrono::milliseconds(250));
        return CpuTexture2D::resumeImpl();
    }

private:
    Platform::FakeClock& m_clock;
};

TEST_F(BaseTextureTest, ATextureSuspendedAtCreationIsRebuiltAtItsFirstLock)
{
    InfoLines info;
    Platform::FakeClock clock;
    Engine::TimeCounter updateClock;
    updateClock.Init(true);
    Engine::SetUpdateClock(&updateClock);
    TextureManager::SuspendOnTexCreate = true;
    Engine::LogCapture capture;

    SlowTexture texture(&renderer, clock);
    texture.SetName(L"Tiles");
    texture.Create(2, 2, Opaque(4));
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_TRUE(texture.IsSuspended());
    EXPECT_FALSE(texture.HasDeviceData());

    ASSERT_TRUE(texture.Lock({0, 0, 2, 2}, Engine::LockFlags::READ, 0));
    EXPECT_FALSE(texture.IsSuspended());
    EXPECT_TRUE(texture.HasDeviceData());
    EXPECT_TRUE(texture.Unlock(0));
    ASSERT_TRUE(texture.Lock({0, 0, 2, 2}, Engine::LockFlags::READ, 0));
    EXPECT_TRUE(texture.Unlock(0));

    EXPECT_EQ(texture.resumeCalls, 1);
    EXPECT_EQ(LinesOf(capture, L"Engine::BaseTexture::Resume"),
              std::vector<std::wstring>{L"Engine::BaseTexture::Resume " + std::to_wstring(texture.GetID()) +
                                        L" Tiles 0.25s"});
    EXPECT_DOUBLE_EQ(updateClock.GetCorrection(), 0.25);
    Engine::SetUpdateClock(nullptr);
}

TEST_F(BaseTextureTest, ResumeTimeCountsForTheUpdateClockWhenAskedTo)
{
    Platform::FakeClock clock;
    Engine::TimeCounter updateClock;
    updateClock.Init(true);
    Engine::SetUpdateClock(&updateClock);
    TextureManager::ModifyInternalTimerOnResume = false;
    TextureManager::SuspendOnTexCreate = true;

    SlowTexture texture(&renderer, clock);
    texture.Create(1, 1, Opaque(1));
    texture.Resume();
    EXPECT_FALSE(texture.IsSuspended());
    EXPECT_DOUBLE_EQ(updateClock.GetCorrection(), 0.0);
    Engine::SetUpdateClock(nullptr);
}

TEST_F(BaseTextureTest, ATextureThatMayNotSuspendIgnoresSuspendAllAndResumesWhenSwitchedOff)
{
    CpuTexture2D kept(&renderer);
    kept.Create(1, 1, Opaque(1));
    kept.SetCanSuspend(false);
    CpuTexture2D dropped(&renderer);
    dropped.Create(1, 1, Opaque(1));

    renderer.SuspendAllSignal.emit();
    EXPECT_FALSE(kept.IsSuspended());
    EXPECT_EQ(kept.suspendCalls, 0);
    EXPECT_TRUE(dropped.IsSuspended());
    EXPECT_FALSE(dropped.HasDeviceData());

    dropped.SetCanSuspend(false);
    EXPECT_FALSE(dropped.IsSuspended());
    EXPECT_TRUE(dropped.HasDeviceData());
}

TEST_F(BaseTextureTest, IdleTexturesSuspendAfterTheirIdleTimeWrapSafe)
{
    constexpr std::uint32_t kSlot30 = 1u << 30;
    struct {
        const char* what;
        std::uint32_t lastUse;
        std::uint32_t now;
        const wchar_t* node;
        std::uint32_t activeSlots;
        bool suspended;
    } cases[] = {
        {"idle time 0, used this tick", 7000, 7000, L"<T AUTO_SUSPEND_TIME=\"0\"/>", 0xFFFFFFFF, false},
        {"idle time 0, one tick later", 7000, 7001, L"<T AUTO_SUSPEND_TIME=\"0\"/>", 0xFFFFFFFF, true},
        {"exactly the default 5000", 1000, 6000, L"<T/>", 0xFFFFFFFF, false},
        {"one past the default", 1000, 6001, L"<T/>", 0xFFFFFFFF, true},
        {"tick count below the limit", 100, 4000, L"<T/>", 0xFFFFFFFF, false},
        {"just after the tick count wrapped", 0xFFFFF000, 0x00000100, L"<T/>", 0xFFFFFFFF, false},
        {"idle across the wrap", 0xFFFFFF00, 0x00002000, L"<T/>", 0xFFFFFFFF, true},
        {"only in slot 30, bit 30 cleared", 0, 100000, L"<T AUTO_SUSPEND_SLOTS=\"1073741824\"/>", ~kSlot30, false},
        {"only in slot 30, bit 30 set", 0, 100000, L"<T AUTO_SUSPEND_SLOTS=\"1073741824\"/>", kSlot30, true},
        {"slot 0 while bit 30 is cleared", 0, 100000, L"<T/>", ~kSlot30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TextureManager::ActiveAutoSuspendSlots = c.activeSlots;
        TextureManager::SharedTickCount() = c.lastUse;
        CpuTexture2D texture(&renderer);
        texture.Create(1, 1, Opaque(1));
        texture.Load(TextureTest::ParseNode(c.node));
        texture.SetAutoSuspend(true);
        ASSERT_EQ(texture.GetLastUse(), c.lastUse);
        // Made since the last check: the first check only notes the use.
        renderer.TextureCheckSignal.emit();
        ASSERT_FALSE(texture.IsSuspended());

        TextureManager::SharedTickCount() = c.now;
        renderer.TextureCheckSignal.emit();
        EXPECT_EQ(texture.IsSuspended(), c.suspended);
        EXPECT_EQ(texture.suspendCalls, c.suspended ? 1 : 0);
    }
}

// The tick count a use is marked with goes stale while no check runs (a long load, a busy
// loop); a texture made or read since the last check is still not idle at the next one.
TEST_F(BaseTextureTest, ATextureMadeOrUsedSinceTheLastCheckIsNotIdleHoweverLateTheCheckComes)
{
    TextureManager::SharedTickCount() = 1000;
    CpuTexture2D texture(&renderer);
    texture.Create(1, 1, Opaque(1));
    texture.SetAutoSuspend(true);
    const struct {
        const char* what;
        bool read;
        std::uint32_t now;
        bool suspended;
    } checks[] = {
        {"made, then a check 99 s later", false, 100000, false},
        {"read, then a check 100 s later", true, 200000, false},
        {"idle longer than its idle time since that check", false, 205001, true},
    };
    for (const auto& c : checks) {
        SCOPED_TRACE(c.what);
        if (c.read) {
            Color color;
            ASSERT_EQ(texture.ReadResidentPixel(color, 0, 0), Engine::Texture2D::ResidentRead::Read);
        }
        TextureManager::SharedTickCount() = c.now;
        renderer.TextureCheckSignal.emit();
        EXPECT_EQ(texture.IsSuspended(), c.suspended);
    }
}

TEST_F(BaseTextureTest, OnlyTexturesBuiltWhileTheDefaultIsOnFollowIt)
{
    TextureManager::SharedTickCount() = 0;
    CpuTexture2D builtWhileOff(&renderer);
    builtWhileOff.Create(1, 1, Opaque(1));
    TextureManager::DefaultAutoSuspend = true;
    CpuTexture2D builtWhileOn(&renderer);
    builtWhileOn.Create(1, 1, Opaque(1));
    CpuTexture2D switchedOff(&renderer);
    switchedOff.Create(1, 1, Opaque(1));
    switchedOff.SetAutoSuspend(false);
    renderer.TextureCheckSignal.emit();

    TextureManager::SharedTickCount() = 60000;
    renderer.TextureCheckSignal.emit();
    EXPECT_FALSE(builtWhileOff.IsSuspended());
    EXPECT_TRUE(builtWhileOn.IsSuspended());
    EXPECT_FALSE(switchedOff.IsSuspended());
}

TEST_F(BaseTextureTest, SavesOnlySuspensionSettingsThatDifferAndLoadsThemBack)
{
    CpuTexture2D fresh(&renderer);
    Node freshNode(L"TEXTUR2D");
    fresh.Save(freshNode);
    for (const wchar_t* key : {L"AUTO_SUSPEND", L"CAN_SUSPEND", L"AUTO_SUSPEND_TIME", L"AUTO_SUSPEND_SLOTS"})
        EXPECT_EQ(freshNode.FindAttribute(key), nullptr);

    fresh.SetAutoSuspend(false);
    Node switchedOff(L"TEXTUR2D");
    fresh.Save(switchedOff);
    EXPECT_EQ(AttributeText(switchedOff, L"AUTO_SUSPEND"), L"0");

    CpuTexture2D loaded(&renderer);
    EXPECT_TRUE(loaded.Load(TextureTest::ParseNode(
        L"<TEXTUR2D NAME=\"Back\" AUTO_SUSPEND=\"1\" SUSPEND_ON_CREATE=\"1\" CAN_SUSPEND=\"0\" "
        L"AUTO_SUSPEND_TIME=\"250\" AUTO_SUSPEND_SLOTS=\"4294967295\"/>")));
    EXPECT_EQ(loaded.GetName(), L"Back");
    EXPECT_EQ(loaded.GetAutoSuspendMode(), Engine::BaseTexture::kAutoSuspendOn);
    EXPECT_EQ(loaded.GetAutoSuspendSlots(), 0xFFFFFFFFu);
    // Can-suspend off came after the suspended flag, and resumed the texture.
    EXPECT_FALSE(loaded.IsSuspended());
    EXPECT_FALSE(loaded.CanSuspend());
    EXPECT_EQ(loaded.resumeCalls, 1);

    Node saved(L"TEXTUR2D");
    loaded.Save(saved);
    EXPECT_EQ(AttributeText(saved, L"NAME"), L"Back");
    EXPECT_EQ(AttributeText(saved, L"AUTO_SUSPEND"), L"1");
    EXPECT_EQ(AttributeText(saved, L"CAN_SUSPEND"), L"0");
    EXPECT_EQ(AttributeText(saved, L"AUTO_SUSPEND_TIME"), L"250");
    EXPECT_EQ(AttributeText(saved, L"AUTO_SUSPEND_SLOTS"), L"4294967295");
}

TEST_F(BaseTextureTest, SlotsCountModulo32AndAreLogged)
{
    InfoLines info;
    Engine::LogCapture capture;
    CpuTexture2D texture(&renderer);
    texture.SetName(L"Cursor");
    texture.AutoSuspendSlot(true, 33);
    EXPECT_EQ(texture.GetAutoSuspendSlots(), 3u);
    EXPECT_TRUE(texture.IsInAutoSuspendSlot(1));
    EXPECT_TRUE(texture.IsInAutoSuspendSlot(32));
    texture.AutoSuspendSlot(false, 0);
    texture.AutoSuspendSlots(0xC0000000);
    EXPECT_FALSE(texture.IsInAutoSuspendSlot(1));
    EXPECT_TRUE(texture.IsInAutoSuspendSlot(62));
    EXPECT_EQ(LinesOf(capture, L"Engine::BaseTexture::AutoSuspendSlot"),
              (std::vector<std::wstring>{L"Engine::BaseTexture::AutoSuspendSlot Cursor AutoSuspendSlot: 3",
                                         L"Engine::BaseTexture::AutoSuspendSlot Cursor AutoSuspendSlot: 2"}));
    EXPECT_EQ(LinesOf(capture, L"Engine::BaseTexture::AutoSuspendSlots"),
              std::vector<std::wstring>{L"Engine::BaseTexture::AutoSuspendSlots Cursor AutoSuspendSlot: c0000000"});
}

TEST_F(BaseTextureTest, ACopyKeepsTheSettingsButNotTheDataAndIsConnectedOnItsOwn)
{
    CpuTexture2D original(&renderer);
    original.SetName(L"Stone");
    original.Create(2, 1, Opaque(2));
    original.GetTextureInfo().filter = Engine::TextureFilter::BOX;
    original.AutoSuspendSlots(6);
    original.SetAutoSuspend(true);

    CpuTexture2D copy(original);
    EXPECT_FALSE(copy.IsCreated());
    EXPECT_EQ(copy.GetName(), L"Stone");
    EXPECT_NE(copy.GetID(), original.GetID());
    EXPECT_EQ(copy.GetAutoSuspendSlots(), 6u);
    EXPECT_EQ(copy.GetAutoSuspendMode(), Engine::BaseTexture::kAutoSuspendOn);
    EXPECT_EQ(copy.GetTextureInfo().filter, Engine::TextureFilter::NONE);
    EXPECT_EQ(copy.GetUsedRect().R, 2);
    EXPECT_FALSE(copy.Lock({0, 0, 1, 1}, Engine::LockFlags::READ, 0));
    // A texture without device data has nothing to suspend; made, the copy has.
    copy.Create(2, 1, Opaque(2));
    renderer.TextureCheckSignal.emit();

    TextureManager::SharedTickCount() = TextureManager::SharedTickCount() + 100000;
    renderer.TextureCheckSignal.emit();
    EXPECT_EQ(original.suspendCalls, 1);
    EXPECT_EQ(copy.suspendCalls, 1);
}

TEST(BaseTextureInfo, SavesWhatDiffersFromTheDefaults)
{
    Engine::BaseTextureInfo info;
    Node defaults(L"FILE_INFO");
    info.Save(defaults);
    EXPECT_TRUE(defaults.GetAttributes().empty());

    info.mipLevels = 3;
    info.mipFilter = Engine::TextureFilter::POINT;
    info.filter = Engine::TextureFilter::TRIANGLE;
    info.colorKey = 0xFF00AB00;
    info.requestedFormat = Engine::TextureFormat::XRGB8_U;
    info.actualFormat = Engine::TextureFormat::ARGB8_U;
    info.usage = Engine::ResourceUsage::GPU_READ;
    info.bindFlags = Engine::BindFlags::SHADER_RESOURCE | Engine::BindFlags::RENDER_TARGET;
    Node node(L"FILE_INFO");
    info.Save(node);
    std::vector<std::wstring> keys;
    for (const auto& attribute : node.GetAttributes())
        keys.push_back(attribute.GetName() + L"=" + attribute.GetText());
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"MIPLEVELS=3", L"MIPFILTER=2", L"FILTER=8", L"COLORKEY=ff00ab00",
                                               L"FORMAT=ARGB8_U", L"USAGE=NONE GPU_READ ",
                                               L"BIND_FLAGS=NONE SHADER_RESOURCE RENDER_TARGET "}));
}

TEST(BaseTextureInfo, LoadsFlagsByNameFiltersByNameOrNumberAndTheRequestedFormat)
{
    Engine::BaseTextureInfo info(TextureTest::ParseNode(
        L"<FILE_INFO MIPLEVELS=\"0\" USAGE=\"GPU_READ CPU_READ_WRITE\" CPU_ACCESS=\"CPU_READ\" "
        L"RESOURCE_FLAGS=\"GENERATE_MIPS\" BIND_FLAGS=\"!SHADER_RESOURCE RENDER_TARGET\" MIPFILTER=\"LINEAR\" "
        L"FILTER=\"16\" COLORKEY=\"0xFF00FF00\" FORMAT=\"XRGB8_U\"/>"));
    EXPECT_EQ(info.mipLevels, 0);
    EXPECT_EQ(info.usage, 13);
    EXPECT_EQ(info.cpuAccess, 4);
    EXPECT_EQ(info.resourceFlags, 1);
    EXPECT_EQ(info.bindFlags, 32);
    EXPECT_EQ(info.mipFilter, Engine::TextureFilter::LINEAR);
    EXPECT_EQ(info.filter, Engine::TextureFilter::BOX);
    EXPECT_EQ(info.colorKey, 0xFF00FF00u);
    EXPECT_EQ(info.requestedFormat, Engine::TextureFormat::XRGB8_U);
    EXPECT_EQ(info.actualFormat, Engine::TextureFormat::UNKNOWN);
}

} // namespace
