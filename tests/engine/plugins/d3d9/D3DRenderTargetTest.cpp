/*
 * Checks on a Direct3D 9 device how render targets are created, bound, copied, suspended and
 * destroyed, and how nested passes and the window pass take over the device's surfaces and give
 * them back. The fixture brings the device to a known mode; a test then makes targets through a
 * manager, binds them and clears a colour into whatever is bound. Results are judged from the
 * outside, by comparing the surfaces, viewport and reference counts the device reports, or by
 * locking a surface and reading a pixel. Device loss and reset are produced by emitting the
 * renderer's signals or setting a mode. The last test builds a renderer with no device at all.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/SharedThisPtrComponent.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/IPostProcessRenderer.h"
#include "engine/engine/rendering/RenderStates.h"
#include "engine/engine/rendering/RenderTargetManagerState.h"
#include "engine/engine/rendering/RenderToTexture.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/plugins/d3d9/D3D9Renderer.h"
#include "engine/plugins/d3d9/D3DRenderTarget.h"
#include "engine/plugins/d3d9/D3DRenderTargetManager.h"
#include "engine/plugins/d3d9/D3DRenderTargetManagerState.h"
#include "platform/gfx/GfxDevice.h"
#include "platform/gfx/GfxTexture.h"
#include "platform/gfx/GfxTypes.h"
#include "OffscreenDevice.h"

namespace {

using D3D9::D3DRenderTarget;
using Engine::RenderTarget;
using Engine::TextureFormat;

// Laid out as 0xAARRGGBB, the form Pixel returns. Each channel is 0 or 255, so the trip through
// ClearTo's floats and back is exact and tests can compare for equality.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;

// The counted references of a surface (its texture's), without changing them.
std::uint32_t References(Platform::GfxSurface* surface)
{
    // Release returns the count that is left, so taking a reference first makes the pair report
    // the number held before the call. The surface must not be null.
    surface->AddRef();
    return surface->Release();
}

// A renderer on an 800 x 600 windowed mode, drawing into the back buffer until a test asks for
// the window pass.
class D3DRenderTargetTest : public ::testing::Test {
protected:
    // The size checks matter because tests below use 800 and 600 as literals. A failed ASSERT here
    // keeps the test body from running, so tests may use device without checking it. The device
    // pointer is fetched after the mode change.
    void SetUp() override
    {
        ASSERT_TRUE(offscreen.started);
        ASSERT_TRUE(offscreen.ChangeMode(800, 600));
        device = renderer->GetDevice();
        ASSERT_EQ(display.GetBaseParams().actualMode.width, 800);
        ASSERT_EQ(display.GetBaseParams().actualMode.height, 600);
    }

    // The cast is unchecked: it relies on the D3D9 renderer handing out a D3D manager.
    D3D9::D3DRenderTargetManager& Manager() const
    {
        return static_cast<D3D9::D3DRenderTargetManager&>(*renderer->GetRenderTargetManager());
    }

    // The manager keeps the new target alive, which is why the weak pointer can be locked here. To
    // get rid of a target, a test drops its own pointer and also calls DestroyRenderTarget. The
    // target has no texture until one of its creation calls succeeds.
    std::shared_ptr<D3DRenderTarget> NewTarget(const std::wstring& name = L"RT") const
    {
        auto target = std::static_pointer_cast<D3DRenderTarget>(Manager().CreateRenderTarget().lock());
        target->SetName(name);
        return target;
    }

    // Uses EXPECT because googletest's ASSERT macros return without a value and do not compile in
    // a function that returns one. After a failure the caller still gets a target, just an invalid
    // one.
    std::shared_ptr<D3DRenderTarget> ColorTarget(std::int32_t width, std::int32_t height,
                                                 TextureFormat::Enumeration format = TextureFormat::ARGB8_U,
                                                 const std::wstring& name = L"RT") const
    {
        auto target = NewTarget(name);
        EXPECT_TRUE(target->Create(true, format, {width, height}, false));
        return target;
    }

    // DEFAULT picks the display's depth/stencil format, so tests need not know which one the
    // device supports.
    std::shared_ptr<D3DRenderTarget> DepthTarget(std::int32_t width, std::int32_t height,
                                                 const std::wstring& name = L"DS") const
    {
        auto target = NewTarget(name);
        EXPECT_TRUE(target->CreateDepthStencil(TextureFormat::DEFAULT, {width, height}, false));
        return target;
    }

    // The slot number counts for colour targets. A depth/stencil target ends up in
    // kDepthStencilSlot even though 0 is passed for it. A failed ASSERT leaves this helper but not
    // the calling test.
    void Bind(const std::shared_ptr<RenderTarget>& target, std::uint32_t slot = 0) const
    {
        ASSERT_TRUE(Manager().Bind({{target, slot}}, true));
    }

    // Clears whatever is bound.
    void ClearTo(std::uint32_t argb) const
    {
        // Each byte of the colour becomes a float from 0 to 1: kRed, 0xFFFF0000, gives color = {1,
        // 0, 0, 1}. The alpha byte goes last although it is the highest byte of the value. The
        // scene is opened and closed here, so tests need not manage one.
        Engine::ClearRequest request;
        request.clearColor = true;
        request.color[0] = static_cast<float>((argb >> 16) & 0xFF) / 255.0f;
        request.color[1] = static_cast<float>((argb >> 8) & 0xFF) / 255.0f;
        request.color[2] = static_cast<float>(argb & 0xFF) / 255.0f;
        request.color[3] = static_cast<float>(argb >> 24) / 255.0f;
        ASSERT_TRUE(renderer->BeginScene());
        renderer->Clear(request);
        renderer->EndScene();
    }

    // A pixel of a 32-bit colour surface as 0xAARRGGBB.
    static std::uint32_t Pixel(Platform::GfxSurface* surface, std::int32_t x, std::int32_t y)
    {
        // Locking a rectangle of one pixel makes pBits point straight at that pixel, so no pitch
        // arithmetic is needed. The memcpy reads the four bytes without assuming anything about
        // the alignment or type of the locked memory.
        Platform::GfxLockedRect locked;
        const Platform::GfxRect rect{x, y, x + 1, y + 1};
        // A null surface or a failed lock yields a value that matches none of the test colours, so
        // the comparison in the test fails instead of the helper crashing.
        if (surface == nullptr || Platform::Failed(surface->LockRect(&locked, &rect, Platform::D3DLOCK_READONLY)))
            return 0xDEADBEEF;
        std::uint32_t pixel = 0;
        std::memcpy(&pixel, locked.pBits, sizeof pixel);
        surface->UnlockRect();
        return pixel;
    }

    // The device's own surfaces; they live as long as the device, so the pointers stay good.
    Platform::GfxSurface* BackBuffer() const
    {
        // GetBackBuffer adds a reference, which is given back at once. A reference kept on the
        // back buffer would make a later device reset fail and would upset the counts that tests
        // compare.
        Platform::GfxSurface* surface = nullptr;
        device->GetBackBuffer(0, 0, Platform::D3DBACKBUFFER_TYPE_MONO, &surface);
        surface->Release();
        return surface;
    }
    Platform::GfxSurface* DeviceDepth() const
    {
        Platform::GfxSurface* surface = nullptr;
        device->GetDepthStencilSurface(&surface);
        surface->Release();
        return surface;
    }
    // The device's render target in a slot; null for an empty slot.
    Platform::GfxSurface* DeviceTarget(std::uint32_t slot) const
    {
        // Direct3D reports an empty slot as a failed call, which is turned into null here so that
        // tests can compare it like any other surface.
        Platform::GfxSurface* surface = nullptr;
        if (Platform::Failed(device->GetRenderTarget(slot, &surface)))
            return nullptr;
        surface->Release();
        return surface;
    }
    // Null when the device has no depth/stencil surface bound, as after binding colour targets
    // alone.
    Platform::GfxSurface* DeviceDepthStencil() const
    {
        Platform::GfxSurface* surface = nullptr;
        if (Platform::Failed(device->GetDepthStencilSurface(&surface)))
            return nullptr;
        surface->Release();
        return surface;
    }
    Platform::GfxViewport Viewport() const
    {
        Platform::GfxViewport viewport;
        device->GetViewport(&viewport);
        return viewport;
    }

    // Must stay the first member: the references below bind to its members during construction.
    // Because renderer refers to the shared pointer itself, the fixture holds no extra ownership
    // of the renderer.
    D3D9Test::OffscreenDevice offscreen;
    Engine::Display& display = offscreen.display;
    const std::shared_ptr<D3D9Test::NoNativeWindow>& window = offscreen.window;
    const std::shared_ptr<D3D9::D3D9Renderer>& renderer = offscreen.renderer;
    Platform::GfxDevice* device = nullptr;
};

// Width and height are filled in separately: {64, 0} keeps its width and takes only the height,
// giving 64 x 600, while {0, -5} shows that zero and negative sizes both count as missing and
// gives 800 x 600. DEFAULT and UNKNOWN both become the mode's format. The third case passes
// through unchanged.
TEST_F(D3DRenderTargetTest, CreateTakesTheDisplayModesSizeAndFormatForMissingOnes)
{
    const TextureFormat::Enumeration modeFormat = display.GetBaseParams().actualMode.format;
    struct Case {
        cml::vector2i size;
        TextureFormat::Enumeration format;
        std::int32_t width, height;
        TextureFormat::Enumeration created;
    } cases[] = {
        {{0, -5}, TextureFormat::DEFAULT, 800, 600, modeFormat},
        {{64, 0}, TextureFormat::UNKNOWN, 64, 600, modeFormat},
        {{16, 8}, TextureFormat::ARGB8_U, 16, 8, TextureFormat::ARGB8_U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size[0]) + "x" + std::to_string(c.size[1]));
        const auto target = NewTarget();
        ASSERT_TRUE(target->Create(false, c.format, c.size, false));
        const Engine::Texture2DInfo info = target->GetTextureInfo();
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.actualFormat, c.created);
        EXPECT_EQ(target->GetViewport().Width, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(target->GetViewport().Height, static_cast<std::uint32_t>(c.height));
        // The texture info and the viewport are the target's own records; the surface description
        // comes from Direct3D and shows what was really allocated.
        Platform::GfxSurfaceDesc description;
        ASSERT_NE(target->GetSurface(), nullptr);
        target->GetSurface()->GetDesc(&description);
        EXPECT_EQ(description.Width, static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(description.Height, static_cast<std::uint32_t>(c.height));
        EXPECT_FALSE(target->IsDepthStencil());
    }
}

// Unlike a colour target, a depth/stencil target treats DEFAULT and UNKNOWN differently. DEFAULT
// is replaced by the display's format, and a size of {0, 0} by the mode's 800 x 600.
TEST_F(D3DRenderTargetTest, DepthStencilTakesTheDisplaysFormatForDefaultAndPassesUnknownOn)
{
    const auto target = NewTarget();
    ASSERT_TRUE(target->CreateDepthStencil(TextureFormat::DEFAULT, {0, 0}, false));
    EXPECT_TRUE(target->IsDepthStencil());
    EXPECT_EQ(target->GetTextureInfo().actualFormat, display.GetBaseParams().depthStencilFormat);
    EXPECT_EQ(target->GetTextureInfo().width, 800);
    EXPECT_EQ(target->GetViewport().Height, 600u);
    EXPECT_NE(target->GetSurface(), nullptr);

    const auto unknown = NewTarget();
    // The result is deliberately left unchecked. What counts is that UNKNOWN is recorded as the
    // requested format and not replaced on the way.
    unknown->CreateDepthStencil(TextureFormat::UNKNOWN, {8, 8}, false);
    EXPECT_EQ(unknown->GetTextureInfo().requestedFormat, TextureFormat::UNKNOWN);
}

// A refusal has to come before anything is released. The texture and surface noted beforehand must
// still be the current ones after both failed calls, and the target must still sit in slot 1.
TEST_F(D3DRenderTargetTest, ABoundColourTargetRefusesCreationAndKeepsItsTextureAndSurface)
{
    const auto target = ColorTarget(32, 32);
    Bind(target, 1);
    // Holding the texture keeps its address from being reused, so equal pointers later really mean
    // the same object.
    const auto texture = target->GetTexture().lock();
    Platform::GfxSurface* surface = target->GetSurface();

    EXPECT_FALSE(target->Create(false, TextureFormat::ARGB8_U, {64, 64}, false));
    EXPECT_FALSE(target->CreateFromInfo(Engine::Texture2DInfo(), false));
    EXPECT_TRUE(target->IsValid());
    EXPECT_EQ(target->GetSlot(), 1);
    EXPECT_EQ(target->GetTexture().lock(), texture);
    EXPECT_EQ(target->GetSurface(), surface);
}

// A bound depth/stencil target refuses a real format and stays bound, but a request for UNKNOWN
// takes it out of its slot first.
TEST_F(D3DRenderTargetTest, ABoundDepthStencilTargetUnbindsItselfOnlyForUnknown)
{
    const auto target = DepthTarget(32, 32);
    Bind(target);
    ASSERT_EQ(target->GetSlot(), RenderTarget::kDepthStencilSlot);
    EXPECT_FALSE(target->CreateDepthStencil(TextureFormat::DEFAULT, {16, 16}, false));
    EXPECT_EQ(target->GetSlot(), RenderTarget::kDepthStencilSlot);
    EXPECT_EQ(DeviceDepthStencil(), target->GetSurface());

    target->CreateDepthStencil(TextureFormat::UNKNOWN, {16, 16}, false);
    EXPECT_EQ(target->GetSlot(), RenderTarget::kUnbound);
    EXPECT_EQ(DeviceDepthStencil(), DeviceDepth());
}

// Source and destination get different colours, so a refused copy leaves blue and a successful one
// shows red.
TEST_F(D3DRenderTargetTest, CopyFromCopiesACompatibleTargetAndRefusesOthers)
{
    const auto source = ColorTarget(16, 16);
    const auto destination = ColorTarget(16, 16);
    Bind(source);
    ClearTo(kRed);
    Bind(destination);
    ClearTo(kBlue);
    // Both targets are taken out of their slots before the copies are tried.
    Manager().UnBindAll(true);

    const auto invalid = NewTarget();
    // In order: another height, another format, a depth/stencil target, and a target that was
    // never created. Each is tried both as the source and as the destination of a copy.
    const std::shared_ptr<RenderTarget> refused[] = {
        ColorTarget(16, 8), ColorTarget(16, 16, TextureFormat::R32_D), DepthTarget(16, 16), invalid};
    for (const auto& other : refused) {
        EXPECT_FALSE(destination->IsCompatible(*other));
        EXPECT_FALSE(destination->CopyFrom(*other));
        EXPECT_FALSE(other->CopyFrom(*source));
    }
    // Read after the whole loop, so it would show damage done by any of the refused copies.
    EXPECT_EQ(Pixel(destination->GetSurface(), 3, 3), kBlue);

    ASSERT_TRUE(destination->IsCompatible(*source));
    EXPECT_TRUE(destination->CopyFrom(*source));
    // Opposite corners of the 16 x 16 surface show that the copy covers the full area.
    EXPECT_EQ(Pixel(destination->GetSurface(), 0, 0), kRed);
    EXPECT_EQ(Pixel(destination->GetSurface(), 15, 15), kRed);
}

// Direct3D 9 cannot reset a device while surfaces in its default pool are still referenced, so
// targets must let go of theirs on the lost signal. They stay valid meanwhile: they still know
// what to recreate.
TEST_F(D3DRenderTargetTest, TargetsGiveUpTheirSurfacesWhenTheDeviceIsLostAndTakeThemBackAfterAReset)
{
    const std::shared_ptr<D3DRenderTarget> targets[] = {ColorTarget(16, 16), DepthTarget(16, 16)};
    renderer->DeviceLostSignal.emit();
    for (const auto& target : targets) {
        EXPECT_EQ(target->GetSurface(), nullptr);
        EXPECT_TRUE(target->IsValid());
    }

    Engine::DisplayModeFullscreen mode = display.GetBaseParams().actualMode;
    // Setting the mode the display already has changes no size; it is used to bring the surfaces
    // back.
    ASSERT_TRUE(renderer->SetMode(mode, window.get()));
    for (const auto& target : targets)
        EXPECT_NE(target->GetSurface(), nullptr);
    // The new surface draws.
    Bind(targets[0]);
    ClearTo(kGreen);
    EXPECT_EQ(Pixel(targets[0]->GetSurface(), 5, 5), kGreen);
}

// Covers the balance of surface references as well as the suspended state of the texture.
TEST_F(D3DRenderTargetTest, SuspendDropsTheSurfaceAndResumeTakesExactlyOneBack)
{
    const auto target = ColorTarget(16, 16);
    Platform::GfxSurface* surface = target->GetSurface();
    const std::uint32_t references = References(surface);
    // Resume without a Suspend before it must not fetch the surface a second time. A leaked
    // reference would show as a count one higher than the one noted above.
    EXPECT_TRUE(target->Resume());
    EXPECT_EQ(References(target->GetSurface()), references);

    const std::shared_ptr<Engine::Texture2D> texture = target->GetTexture().lock();
    ASSERT_TRUE(texture);
    EXPECT_TRUE(target->Suspend());
    EXPECT_EQ(target->GetSurface(), nullptr);
    EXPECT_TRUE(texture->IsSuspended());
    EXPECT_TRUE(target->IsValid());
    EXPECT_TRUE(target->Resume());
    EXPECT_NE(target->GetSurface(), nullptr);
    EXPECT_FALSE(texture->IsSuspended());

    target->Release();
    EXPECT_EQ(target->GetSurface(), nullptr);
    // A target still connected to the signal would take a surface again here.
    renderer->DeviceResetSignal.emit();
    EXPECT_EQ(target->GetSurface(), nullptr) << "a released target left the device signals";
}

// The adopter has no surface of its own but takes its viewport from the adopted texture. Copying
// into it therefore writes the owner's pixels, which is how the copy is checked.
TEST_F(D3DRenderTargetTest, AnAdoptedTextureIsCopiedIntoAndOutlivesTheAdoptingTarget)
{
    const auto owner = ColorTarget(8, 8);
    const auto source = ColorTarget(8, 8);
    Bind(source);
    ClearTo(kGreen);
    Manager().UnBindAll(true);

    auto adopter = NewTarget();
    ASSERT_TRUE(adopter->UseTexture(owner->GetTexture().lock(), false));
    EXPECT_TRUE(adopter->IsValid());
    EXPECT_EQ(adopter->GetSurface(), nullptr);
    EXPECT_EQ(adopter->GetViewport().Width, 8u);
    EXPECT_TRUE(adopter->CopyFrom(*source));
    EXPECT_EQ(Pixel(owner->GetSurface(), 2, 2), kGreen);

    const std::weak_ptr<RenderTarget> adopted = adopter;
    // The test's own pointer must go first, otherwise adopted could not expire when the manager
    // destroys the target. The texture has to survive, because owner still uses it.
    adopter.reset();
    Manager().DestroyRenderTarget(adopted);
    ASSERT_TRUE(adopted.expired());
    EXPECT_FALSE(owner->GetTexture().expired());

    EXPECT_FALSE(NewTarget()->UseTexture(nullptr, false));
    // Once bound, a target refuses to swap its texture, and its surface stays in slot 0 of the
    // device.
    Bind(owner);
    EXPECT_FALSE(owner->UseTexture(source->GetTexture().lock(), false)) << "bound";
    EXPECT_EQ(owner->GetSurface(), DeviceTarget(0));
}

// Textures are watched through weak pointers, since a shared pointer in the test would itself keep
// them alive. The first texture must go when the target is recreated, the second when the target
// is destroyed.
TEST_F(D3DRenderTargetTest, RecreatingATargetGivesItsOldTextureBackToTheTextureManager)
{
    auto target = ColorTarget(8, 8);
    const std::weak_ptr<Engine::Texture2D> first = target->GetTexture();
    ASSERT_TRUE(target->Create(false, TextureFormat::ARGB8_U, {4, 4}, false));
    EXPECT_TRUE(first.expired());
    const std::weak_ptr<Engine::Texture2D> second = target->GetTexture();
    ASSERT_FALSE(second.expired());
    const std::weak_ptr<RenderTarget> weak = target;
    target.reset();
    Manager().DestroyRenderTarget(weak);
    EXPECT_TRUE(second.expired());
}

// With nothing bound, applying the state must leave the back buffer in slot 0 and slot 1 empty.
// The manager has to ask the device for surfaces along the way, so the back buffer's count is
// compared to catch a reference that was not released.
TEST_F(D3DRenderTargetTest, ApplyingNothingPutsTheDevicesOwnSurfacesBackAndHoldsNoReference)
{
    Platform::GfxSurface* back = BackBuffer();
    const std::uint32_t backReferences = References(back);
    const Platform::GfxViewport before = Viewport();
    Manager().ApplyState();
    EXPECT_EQ(DeviceTarget(0), back);
    EXPECT_EQ(DeviceTarget(1), nullptr);
    EXPECT_EQ(DeviceDepthStencil(), DeviceDepth());
    EXPECT_EQ(Viewport().Width, before.Width);
    EXPECT_EQ(Viewport().Height, before.Height);
    EXPECT_EQ(References(back), backReferences);
}

// The passes have different sizes, 64 x 32 and 16 x 16, so the viewport alone tells which one is
// active. They must end in reverse order, inner before outer, because each End puts back what its
// own Begin found.
TEST_F(D3DRenderTargetTest, NestedPassesEachRestoreTheBindingTheyFoundDownToTheBackBuffer)
{
    auto& manager = Manager();
    const auto outer = manager.CreateRenderToTexture().lock();
    const auto inner = manager.CreateRenderToTexture().lock();
    ASSERT_TRUE(outer->Create(false, TextureFormat::ARGB8_U, {64, 32}, TextureFormat::DEFAULT));
    ASSERT_TRUE(inner->Create(false, TextureFormat::ARGB8_U, {16, 16}, TextureFormat::UNKNOWN));
    Platform::GfxSurface* back = BackBuffer();
    const Platform::GfxViewport before = Viewport();
    // The surface is looked up at each call and not remembered, so the comparison is with the one
    // the target holds at that moment.
    const auto surfaceOf = [](const std::shared_ptr<Engine::RenderToTexture>& pass) {
        return std::static_pointer_cast<D3DRenderTarget>(pass->GetRenderTargetAt(0).lock())->GetSurface();
    };
    const auto depthOf = [](const std::shared_ptr<Engine::RenderToTexture>& pass) {
        return std::static_pointer_cast<D3DRenderTarget>(pass->GetDepthStencil().lock())->GetSurface();
    };

    ASSERT_TRUE(outer->Begin());
    EXPECT_EQ(DeviceTarget(0), surfaceOf(outer));
    EXPECT_EQ(DeviceDepthStencil(), depthOf(outer));
    EXPECT_EQ(Viewport().Width, 64u);
    ASSERT_TRUE(inner->Begin());
    EXPECT_EQ(DeviceTarget(0), surfaceOf(inner));
    EXPECT_EQ(Viewport().Height, 16u);
    // Clears while the inner pass is bound. The pixel is read after both passes have ended, which
    // shows that the drawing went into the inner texture and stayed there.
    ClearTo(kRed);

    ASSERT_TRUE(inner->End());
    EXPECT_EQ(DeviceTarget(0), surfaceOf(outer));
    EXPECT_EQ(DeviceDepthStencil(), depthOf(outer));
    EXPECT_EQ(Viewport().Width, 64u);
    EXPECT_EQ(Viewport().Height, 32u);
    ASSERT_TRUE(outer->End());
    EXPECT_EQ(DeviceTarget(0), back);
    EXPECT_EQ(DeviceDepthStencil(), DeviceDepth());
    EXPECT_EQ(Viewport().Width, before.Width);
    EXPECT_EQ(Viewport().Height, before.Height);
    EXPECT_EQ(Pixel(surfaceOf(inner), 1, 1), kRed);
}

TEST_F(D3DRenderTargetTest, ColourSlotsZeroAndTwoLeaveTheOthersEmptyAndSlotTwosViewport)
{
    const auto first = ColorTarget(64, 64);
    const auto third = ColorTarget(32, 16);
    // Counts how often the manager announces a change. In sigslot, has_slots disconnects its
    // object when destroyed, so the local counter does not stay attached to the renderer.
    struct Changes : SigSlot::has_slots {
        int onChanged()
        {
            ++count;
            return 0;
        }
        int count = 0;
    } changes;
    // Connected after the targets are made, so that creating them cannot add to the count.
    renderer->RenderTargetChangedSignal.connect(&changes, &Changes::onChanged);
    ASSERT_TRUE(Manager().Bind({{first, 0}, {third, 2}}, true));
    EXPECT_EQ(changes.count, 1) << "one push for the whole request";
    EXPECT_EQ(DeviceTarget(0), first->GetSurface());
    EXPECT_EQ(DeviceTarget(1), nullptr);
    EXPECT_EQ(DeviceTarget(2), third->GetSurface());
    EXPECT_EQ(DeviceTarget(3), nullptr);
    // A request with colour targets alone leaves the device without a depth/stencil surface. The
    // viewport is slot 2's 32 x 16, not the 64 x 64 of slot 0.
    EXPECT_EQ(DeviceDepthStencil(), nullptr);
    EXPECT_EQ(Viewport().Width, 32u);
    EXPECT_EQ(Viewport().Height, 16u);
}

// Names are the registry's keys, so a second A_COLOR is refused. The depth target is registered
// before the colour one although its name sorts after it.
TEST_F(D3DRenderTargetTest, TheRegistryFindsARegisteredTargetBySlotInNameOrder)
{
    auto& manager = Manager();
    const auto depth = DepthTarget(8, 8, L"B_DEPTH");
    const auto color = ColorTarget(8, 8, TextureFormat::ARGB8_U, L"A_COLOR");
    const auto unbound = ColorTarget(8, 8, TextureFormat::ARGB8_U, L"C_COLOR");
    ASSERT_TRUE(manager.AddRenderTarget(depth));
    ASSERT_TRUE(manager.AddRenderTarget(color));
    ASSERT_TRUE(manager.AddRenderTarget(unbound));
    EXPECT_FALSE(manager.AddRenderTarget(ColorTarget(8, 8, TextureFormat::ARGB8_U, L"A_COLOR")));
    ASSERT_TRUE(manager.Bind({{depth, 0}, {color, 1}}, true));

    EXPECT_EQ(manager.GetRenderTargetInSlot(RenderTarget::kDepthStencilSlot).lock(), depth);
    EXPECT_EQ(manager.GetRenderTargetInSlot(1).lock(), color);
    // C_COLOR is the one registered target that was not bound, so a search for kUnbound must end
    // at it.
    EXPECT_EQ(manager.GetRenderTargetInSlot(RenderTarget::kUnbound).lock(), unbound);
    EXPECT_EQ(manager.GetRenderTarget(L"B_DEPTH").lock(), depth);

    // A bound depth/stencil target that is not registered is not found.
    ASSERT_TRUE(manager.RemoveRenderTarget(depth));
    // Removing a target from the registry does not unbind it: it keeps its slot, but the search by
    // slot looks through registered targets and no longer finds it.
    EXPECT_EQ(depth->GetSlot(), RenderTarget::kDepthStencilSlot);
    EXPECT_TRUE(manager.GetRenderTargetInSlot(RenderTarget::kDepthStencilSlot).expired());
}

TEST_F(D3DRenderTargetTest, RestoreStateRefusesAnEmptyOrForeignStateAndChangesNothing)
{
    const auto target = ColorTarget(8, 8);
    Bind(target);
    // Shares the base class with the D3D manager's state but not its type, so RestoreState has to
    // tell the two apart before using it.
    class Foreign final : public Engine::RenderTargetManagerState {
    public:
        Foreign() : RenderTargetManagerState(4) {}
    };
    EXPECT_FALSE(Manager().RestoreState(nullptr));
    EXPECT_FALSE(Manager().RestoreState(std::make_shared<Foreign>()));
    EXPECT_EQ(target->GetSlot(), 0);
    EXPECT_EQ(DeviceTarget(0), target->GetSurface());
}

// Uses a manager of its own, so that it can be destroyed while the renderer and device live on.
TEST_F(D3DRenderTargetTest, DestroyingAManagerWithAnActivePassGivesTheDeviceItsSurfacesBack)
{
    auto manager = std::make_shared<D3D9::D3DRenderTargetManager>(renderer.get());
    // The manager is made directly with make_shared, so the component that gives it a shared
    // pointer to itself is attached by hand before any pass is created.
    manager->Engine::RenderTargetManager::AddComponent(
        std::make_unique<Engine::SharedThisPtrComponent<Engine::RenderTargetManager>>(manager, *manager));
    const auto pass = manager->CreateRenderToTexture().lock();
    ASSERT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {32, 32}, TextureFormat::DEFAULT));
    ASSERT_TRUE(pass->Begin());
    // Makes sure that the pass really took over slot 0; otherwise the check after the reset would
    // prove nothing.
    ASSERT_NE(DeviceTarget(0), BackBuffer());
    const std::weak_ptr<Engine::RenderToTexture> weakPass = pass;
    // The test still holds pass here, so giving the surfaces back must come from the manager's
    // destruction and not from the pass's.
    manager.reset();
    EXPECT_EQ(DeviceTarget(0), BackBuffer());
    EXPECT_EQ(DeviceDepthStencil(), DeviceDepth());
    EXPECT_EQ(Viewport().Width, 800u);
}

// The first request for the window target creates the pass and copies the back buffer into it, so
// the blue drawn earlier is kept. Later requests return the same target. From then on drawing goes
// to that target, and the back buffer changes at Present.
TEST_F(D3DRenderTargetTest, TheWindowPassStartsFromTheBackBufferAndTakesEveryDraw)
{
    ClearTo(kBlue);
    const auto target = std::static_pointer_cast<D3DRenderTarget>(renderer->GetWindowRenderTarget().lock());
    ASSERT_TRUE(target);
    EXPECT_EQ(renderer->GetWindowRenderTarget().lock(), target);
    const auto depth = renderer->GetWindowDepthStencil().lock();
    ASSERT_TRUE(depth);
    EXPECT_EQ(target->GetSlot(), 0);
    EXPECT_EQ(depth->GetSlot(), RenderTarget::kDepthStencilSlot);
    EXPECT_EQ(target->GetTextureInfo().width, 800);
    EXPECT_EQ(target->GetTextureInfo().height, 600);
    EXPECT_EQ(Pixel(target->GetSurface(), 400, 300), kBlue);
    EXPECT_EQ(DeviceTarget(0), target->GetSurface());

    ClearTo(kGreen);
    EXPECT_EQ(Pixel(target->GetSurface(), 0, 0), kGreen);
    // The back buffer is still blue because nothing has been presented since the pass began.
    EXPECT_EQ(Pixel(BackBuffer(), 0, 0), kBlue);
    ASSERT_TRUE(renderer->Present());
    // The last pixel of 800 x 600 shows that Present carries the whole picture over, not just a
    // corner.
    EXPECT_EQ(Pixel(BackBuffer(), 799, 599), kGreen);
    std::vector<std::uint32_t> shown;
    ASSERT_EQ(device->ReadWindowPixels(Platform::GfxRect{0, 0, 1, 1}, shown), Platform::D3D_OK);
    EXPECT_EQ(shown.at(0), kGreen);

    // What a screenshot reads.
    std::shared_ptr<Engine::FileBuffer> pixels;
    const auto texture = target->GetTexture().lock();
    ASSERT_TRUE(texture->GetPixelData(pixels, Engine::Texture2D::Rect(0, 0, 2, 1)));
    // Two pixels in one row at four bytes each. The bytes are in the order blue, green, red,
    // alpha, so kGreen reads as 0, 255, 0, 255.
    ASSERT_EQ(pixels->GetSize(), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(pixels->GetData(), pixels->GetData() + 4), (std::vector<std::uint8_t>{0, 255, 0, 255}));
}

TEST_F(D3DRenderTargetTest, AModeChangeEndsTheWindowPassAndTheNextRequestMakesOneOfTheNewSize)
{
    // Kept as a weak pointer, because a shared one would keep the old target alive past the mode
    // change.
    const std::weak_ptr<RenderTarget> old = renderer->GetWindowRenderTarget();
    ASSERT_FALSE(old.expired());
    Engine::DisplayModeFullscreen mode = display.GetBaseParams().actualMode;
    mode.SetWindowSize(640, 480);
    mode.SetRenderResolution(640, 480);
    ASSERT_TRUE(renderer->SetMode(mode, window.get()));
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(DeviceTarget(0), BackBuffer());

    const auto target = renderer->GetWindowRenderTarget().lock();
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetTextureInfo().width, 640);
    EXPECT_EQ(target->GetTextureInfo().height, 480);
    EXPECT_EQ(target->GetSlot(), 0);
}

// Without a device the getters return empty pointers and Present returns false, so callers must be
// ready for both.
TEST(D3DRenderTargetWithoutDevice, ThereIsNoWindowPassAndPresentShowsNothing)
{
    Engine::DisplayBaseParams params;
    D3D9::D3D9Renderer renderer(nullptr, params);
    EXPECT_TRUE(renderer.GetWindowRenderTarget().expired());
    EXPECT_TRUE(renderer.GetWindowDepthStencil().expired());
    EXPECT_FALSE(renderer.Present());
}

} // namespace
