/*
 * Checks what a render-to-texture pass binds, signals, refuses and puts back. A pass comes from
 * the manager, gets its targets through Create, CreateRenderTarget or Load, and then runs between
 * Begin and End, where End brings back the binding that Begin found. The tests read the result as
 * text such as "0:A0 1:- 2:A2 3:- DS:Ads", with "-" for an empty slot, taken from the manager's
 * current state or from its device log. The fixture puts the window target in slot 0 first, so
 * that a restored binding can be told from an empty one.
 */
#include "engine/engine/rendering/RenderToTexture.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTargetTestSupport.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetManagerState.h"

namespace {

using Engine::RenderTarget;
using Engine::RenderToTexture;
using Engine::TextureFormat;
using Engine::XML::Attribute;
using Engine::XML::Node;
using TestSupport::DescribeBinding;
using SupportRenderer = TestSupport::TestRenderer;
using TestSupport::TestRenderTarget;
using Lines = std::vector<std::wstring>;

constexpr std::int32_t kUnboundTarget = RenderTarget::kUnbound;

// A renderer whose window is drawn through a binding of the window target in slot 0, as the
// back-end's own window pass leaves it, and passes made by its manager.
class RenderToTextureTest : public ::testing::Test {
protected:
    RenderToTextureTest()
    {
        // Gives End something to restore: without this binding, "window restored" and "everything
        // unbound" would read the same.
        manager.Bind({{renderer.GetWindowRenderTarget().lock(), 0}}, true);
        // The setup's own entry is dropped from the log, so a test may expect an empty log until
        // its pass binds something.
        manager.device.clear();
    }

    // Names the pass and its targets so that the binding text can be read: pass "A" has the colour
    // targets A0 to A3 and the depth-stencil Ads. The names are given before creation, and a later
    // Load may rename the pass without renaming its targets.
    std::shared_ptr<RenderToTexture> MakePass(const std::wstring& name)
    {
        // The manager hands out a weak pointer; locking it lets the test hold the pass for as long
        // as it needs.
        auto pass = manager.CreateRenderToTexture().lock();
        pass->SetName(name);
        for (std::uint32_t slot = 0; slot < 4; ++slot)
            pass->GetRenderTargetAt(slot).lock()->SetName(name + std::to_wstring(slot));
        pass->GetDepthStencil().lock()->SetName(name + L"ds");
        return pass;
    }
    // The cast is unchecked and relies on this manager and renderer making test targets. The lock
    // lasts only for the return expression, so the target must exist and have another owner for as
    // long as the reference is used.
    static TestRenderTarget& Target(const std::weak_ptr<RenderTarget>& target)
    {
        return static_cast<TestRenderTarget&>(*target.lock());
    }
    // Dereferences the current state, so it may be called only while the manager has one.
    std::wstring Binding() const { return DescribeBinding(*manager.GetCurrentState()); }

    SupportRenderer renderer;
    // A reference into the renderer, so it has to be declared after it: members are initialised in
    // order of declaration.
    TestSupport::TestRenderTargetManager& manager = renderer.Manager();
};

// Writes, at each signal, the pass's name and the binding in force.
class SignalRecorder : public SigSlot::has_slots {
public:
    // Connects the signals but leaves the manager unset. It must be assigned before the first
    // signal, because Record locks and dereferences it.
    explicit SignalRecorder(RenderToTexture& pass)
    {
        pass.onBegin.connect(this, &SignalRecorder::onBegin);
        pass.onBeforeEnd.connect(this, &SignalRecorder::onBeforeEnd);
        pass.onEnd.connect(this, &SignalRecorder::onEnd);
    }
    int onBegin(RenderToTexture& pass) { return Record(L"begin ", pass); }
    int onBeforeEnd(RenderToTexture& pass) { return Record(L"before end ", pass); }
    int onEnd(RenderToTexture& pass) { return Record(L"end ", pass); }

    Lines lines;

private:
    int Record(const wchar_t* what, RenderToTexture& pass)
    {
        // The binding is read while the signal is being raised, which makes the order of
        // signalling and binding visible in the text.
        lines.push_back(what + pass.GetName() + L": " + DescribeBinding(*manager.lock()->GetCurrentState()));
        return 0;
    }

public:
    // Weak, so the recorder does not keep the manager alive.
    std::weak_ptr<TestSupport::TestRenderTargetManager> manager;
};

TEST_F(RenderToTextureTest, NestedPassesRestoreTheOuterBinding)
{
    const auto a = MakePass(L"A");
    const auto b = MakePass(L"B");
    // Create fills colour slot 0 and the depth-stencil; with slot 2 added below, A leaves slots 1
    // and 3 empty. B takes slot 1 alone, so the two passes never compete for a slot.
    ASSERT_TRUE(a->Create(true, TextureFormat::ARGB8_U, {64, 64}, TextureFormat::D24S8_U));
    ASSERT_TRUE(a->CreateRenderTarget(2, false, TextureFormat::ARGB8_U, {64, 64}, false));
    ASSERT_TRUE(b->CreateRenderTarget(1, false, TextureFormat::R32_D, {8, 8}, false));

    ASSERT_TRUE(a->Begin());
    EXPECT_EQ(Binding(), L"0:A0 1:- 2:A2 3:- DS:Ads");
    ASSERT_TRUE(b->Begin());
    EXPECT_EQ(Binding(), L"0:A0 1:B1 2:A2 3:- DS:Ads") << "B binds over A where it has targets";
    // Passes end in the reverse order of their beginning: B's End brings back what was bound when
    // B began, which is A's binding and not the window's.
    ASSERT_TRUE(b->End());
    EXPECT_EQ(Binding(), L"0:A0 1:- 2:A2 3:- DS:Ads");
    // The targets keep their own slot number beside the manager's state, and both must agree after
    // a restore. B1 has left its slot and reports itself unbound.
    EXPECT_EQ(Target(a->GetRenderTargetAt(0)).GetSlot(), 0);
    EXPECT_EQ(Target(a->GetRenderTargetAt(2)).GetSlot(), 2);
    EXPECT_EQ(Target(a->GetDepthStencil()).GetSlot(), RenderTarget::kDepthStencilSlot);
    EXPECT_EQ(Target(b->GetRenderTargetAt(1)).GetSlot(), kUnboundTarget);
    ASSERT_TRUE(a->End());
    EXPECT_EQ(Binding(), L"0:WINDOW 1:- 2:- 3:- DS:-");
    EXPECT_EQ(Target(renderer.GetWindowRenderTarget()).GetSlot(), 0);
    EXPECT_EQ(Target(a->GetRenderTargetAt(0)).GetSlot(), kUnboundTarget);
    // The way back to the window's binding is logged as a "restore" entry, whereas binding and
    // unbinding are logged as "apply".
    EXPECT_EQ(manager.device.back(), L"restore 0:WINDOW 1:- 2:- 3:- DS:-");
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(b->IsActive());
}

TEST_F(RenderToTextureTest, SignalsSeeThePassBoundBeforeEndAndThePreviousBindingAtEnd)
{
    const auto pass = MakePass(L"P");
    // UNKNOWN as the depth format means no depth-stencil, hence "DS:-" in the lines below.
    ASSERT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::UNKNOWN));
    SignalRecorder recorder(*pass);
    recorder.manager = renderer.SharedManager();

    // Refused before any signal is raised, so listeners never see an end without its begin.
    EXPECT_FALSE(pass->End()) << "End without Begin";
    EXPECT_TRUE(recorder.lines.empty());

    ASSERT_TRUE(pass->Begin());
    ASSERT_TRUE(pass->End());
    // onBeforeEnd still finds P0 bound, the last moment to draw into it; at onEnd the window
    // target is already back in slot 0.
    EXPECT_EQ(recorder.lines, (Lines{L"begin P: 0:P0 1:- 2:- 3:- DS:-", L"before end P: 0:P0 1:- 2:- 3:- DS:-",
                                     L"end P: 0:WINDOW 1:- 2:- 3:- DS:-"}));
}

TEST_F(RenderToTextureTest, BeginRefusals)
{
    const auto pass = MakePass(L"P");
    EXPECT_FALSE(pass->Begin()) << "never created";
    EXPECT_TRUE(manager.device.empty());

    ASSERT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::UNKNOWN));
    ASSERT_TRUE(pass->Begin());
    // A copy of the log, to show that the refused second Begin sends nothing to the device and
    // leaves the running pass alone.
    const Lines device = manager.device;
    EXPECT_FALSE(pass->Begin()) << "already active";
    EXPECT_EQ(manager.device, device);
    EXPECT_TRUE(pass->IsActive());

    // With no state to bind into, Bind fails. Begin has to pass that failure on and leave the pass
    // inactive, although its targets were created properly.
    manager.UseNoState();
    const auto other = MakePass(L"Q");
    ASSERT_TRUE(other->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::UNKNOWN));
    EXPECT_FALSE(other->Begin()) << "Bind without a state";
    EXPECT_FALSE(other->IsActive());
}

TEST_F(RenderToTextureTest, CreationRules)
{
    const auto pass = MakePass(L"P");
    // Colour slots run from 0 to 3, so 4 is the first one refused, and the refusal does not count
    // as a creation.
    EXPECT_FALSE(pass->CreateRenderTarget(4, false, TextureFormat::ARGB8_U, {4, 4}, false));
    EXPECT_FALSE(pass->IsCreated());

    ASSERT_TRUE(pass->Create(true, TextureFormat::ARGB8_U, {16, 8}, TextureFormat::UNKNOWN));
    EXPECT_FALSE(pass->UsesDepthStencil());
    EXPECT_FALSE(Target(pass->GetDepthStencil()).IsValid());
    // The target is released before it is made, even the first time. The leading true shows up as
    // "shader" in the recorded call.
    EXPECT_EQ(Target(pass->GetRenderTargetAt(0)).calls, (Lines{L"Release", L"Create shader 16x8 ARGB8_U"}));

    ASSERT_TRUE(pass->Begin());
    EXPECT_FALSE(pass->CreateRenderTarget(1, false, TextureFormat::ARGB8_U, {4, 4}, false)) << "active";
    EXPECT_FALSE(pass->CreateDepthStencil(TextureFormat::D24S8_U, {4, 4}, false)) << "active";
    // UNKNOWN asks for no depth-stencil, so this succeeds even during a pass, while a real format
    // is refused in the line above.
    EXPECT_TRUE(pass->CreateDepthStencil(TextureFormat::UNKNOWN, {4, 4}, false));
    EXPECT_FALSE(pass->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::UNKNOWN));
    ASSERT_TRUE(pass->End());

    // Once the pass has ended it may be created again, this time with a depth-stencil of the same
    // 16x8 size as the colour target.
    ASSERT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {16, 8}, TextureFormat::D24S8_U));
    EXPECT_TRUE(pass->UsesDepthStencil());
    EXPECT_EQ(Target(pass->GetDepthStencil()).calls.back(), L"CreateDepthStencil 16x8 D24S8_U");
    // The pass hands out the texture of the target itself, not a copy.
    EXPECT_EQ(pass->GetTextureAt(0).lock(), Target(pass->GetRenderTargetAt(0)).GetTexture().lock());
    EXPECT_EQ(pass->GetDepthStencilTexture().lock(), Target(pass->GetDepthStencil()).GetTexture().lock());
    ASSERT_TRUE(pass->Begin());
    EXPECT_EQ(Binding(), L"0:P0 1:- 2:- 3:- DS:Pds");
    ASSERT_TRUE(pass->End());

    // The depth-stencil is valid from the Create above. When the colour target now fails, the
    // depth-stencil is gone as well: a failed Create leaves nothing of the earlier set in use.
    Target(pass->GetRenderTargetAt(0)).failNextCreation = true;
    EXPECT_FALSE(pass->Create(false, TextureFormat::ARGB8_U, {16, 8}, TextureFormat::D24S8_U));
    EXPECT_FALSE(pass->IsCreated());
    EXPECT_FALSE(Target(pass->GetDepthStencil()).IsValid()) << "released, not made again";
}

TEST_F(RenderToTextureTest, LoadReadsTargetsAndSwitches)
{
    const auto pass = MakePass(L"P");
    Node node(L"R2T");
    node.AddAttribute(Attribute(L"NAME", L"preview"));
    Node first(L"RENDER_TARGET");
    first.AddAttribute(Attribute(L"SLOT", L"1"));
    first.AddAttribute(Attribute(L"SIZE", L"32 32"));
    Node ignored(L"RENDER_TARGET");
    // Slot 4 is out of range. Load passes over such a child and still succeeds, unlike
    // CreateRenderTarget, which returns false for it.
    ignored.AddAttribute(Attribute(L"SLOT", L"4"));
    Node depth(L"DEPTH_STENCIL");
    depth.AddAttribute(Attribute(L"SIZE", L"32 32"));
    depth.AddAttribute(Attribute(L"DEPTH_STENCIL", L"1"));
    node.AddChild(first);
    node.AddChild(ignored);
    node.AddChild(depth);

    ASSERT_TRUE(pass->Load(node));
    EXPECT_EQ(pass->GetName(), L"preview");
    EXPECT_TRUE(pass->IsCreated());
    EXPECT_TRUE(pass->UsesDepthStencil());
    EXPECT_FALSE(Target(pass->GetRenderTargetAt(0)).IsValid());
    EXPECT_TRUE(Target(pass->GetRenderTargetAt(1)).IsValid());
    ASSERT_TRUE(pass->Begin());
    // The pass has no target for slot 0, so the window stays bound there. The targets are still
    // called P1 and Pds although Load renamed the pass to "preview".
    EXPECT_EQ(Binding(), L"0:WINDOW 1:P1 2:- 3:- DS:Pds");
    EXPECT_FALSE(pass->Load(node)) << "active";
    ASSERT_TRUE(pass->End());

    // The DEPTH_STENCIL child is still in the node, so this reload sets the switch against the
    // child.
    node.AddAttribute(Attribute(L"USES_DEPTH_STENCIL", L"0"));
    ASSERT_TRUE(pass->Load(node));
    EXPECT_FALSE(pass->UsesDepthStencil()) << "the switch wins over the child";

    // A target that cannot be made fails the whole Load and leaves the pass not created.
    Target(pass->GetRenderTargetAt(1)).failNextCreation = true;
    EXPECT_FALSE(pass->Load(node));
    EXPECT_FALSE(pass->IsCreated());

    // Load's result and IsCreated answer different questions: an empty node is read without error,
    // yet gives no target, so the pass does not count as created.
    EXPECT_TRUE(pass->Load(Node(L"R2T")));
    EXPECT_FALSE(pass->IsCreated()) << "nothing to render into";
}

// The window's render target is named for every slot; bound once, in colour slot 0, it is what
// the pass draws into.
TEST_F(RenderToTextureTest, WindowTargetsAreBoundOnceInSlotZero)
{
    // Removes the fixture's binding. The window target must start unbound, so that its place in
    // slot 0 is the work of the pass and End goes back to an empty binding.
    manager.UnBindAll(true);
    manager.device.clear();
    const auto pass = MakePass(L"P");
    Node node(L"R2T");
    node.AddAttribute(Attribute(L"USE_ORG_RENDER_TARGET", L"1"));
    node.AddAttribute(Attribute(L"USE_ORG_DEPTH_STENCIL", L"1"));
    node.AddAttribute(Attribute(L"USES_DEPTH_STENCIL", L"1"));
    ASSERT_TRUE(pass->Load(node));
    EXPECT_TRUE(pass->IsCreated()) << "the window target is something to render into";
    // Any colour slot asked for gives the window target, here slot 3, although Begin binds it in
    // slot 0 alone.
    EXPECT_EQ(pass->GetRenderTargetAt(3).lock(), renderer.GetWindowRenderTarget().lock());
    EXPECT_EQ(pass->GetTextureAt(2).lock(), Target(renderer.GetWindowRenderTarget()).GetTexture().lock());

    ASSERT_TRUE(pass->Begin());
    // A single entry: colour and depth-stencil are applied together, and the window target is not
    // repeated in slots 1 to 3.
    EXPECT_EQ(manager.device, Lines{L"apply 0:WINDOW 1:- 2:- 3:- DS:WINDOW_DS"});
    EXPECT_EQ(Target(renderer.GetWindowRenderTarget()).GetSlot(), 0);
    ASSERT_TRUE(pass->End());
    EXPECT_EQ(Binding(), L"0:- 1:- 2:- 3:- DS:-");
}

// A failed End drops the saved state; the next End unbinds what the pass bound.
TEST_F(RenderToTextureTest, EndAfterAFailedEndUnbindsThePassTargets)
{
    const auto pass = MakePass(L"P");
    ASSERT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::D24S8_U));
    ASSERT_TRUE(pass->CreateRenderTarget(3, false, TextureFormat::ARGB8_U, {4, 4}, false));
    SignalRecorder recorder(*pass);
    recorder.manager = renderer.SharedManager();
    ASSERT_TRUE(pass->Begin());

    // Makes the manager turn down the restore that End asks for.
    manager.refuseRestore = true;
    EXPECT_FALSE(pass->End());
    // The pass stays active after the failure, which is what allows End to be called again.
    EXPECT_TRUE(pass->IsActive());
    EXPECT_EQ(recorder.lines.size(), 2u) << "begin and before end, no end";

    manager.refuseRestore = false;
    manager.device.clear();
    ASSERT_TRUE(pass->End());
    EXPECT_FALSE(pass->IsActive());
    EXPECT_EQ(Binding(), L"0:- 1:- 2:- 3:- DS:-");
    // Without a saved state the targets are taken off one by one, slot 0, then slot 3, then the
    // depth-stencil, with one entry for each. The window does not return to slot 0.
    EXPECT_EQ(manager.device, (Lines{L"apply 0:- 1:- 2:- 3:P3 DS:Pds", L"apply 0:- 1:- 2:- 3:- DS:Pds",
                                     L"apply 0:- 1:- 2:- 3:- DS:-"}));
}

TEST_F(RenderToTextureTest, ReleaseTargetsUnbindsAndForgetsThePass)
{
    const auto pass = MakePass(L"P");
    ASSERT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::D24S8_U));
    ASSERT_TRUE(pass->Begin());
    // Called in the middle of a pass: the targets are unbound rather than swapped for the earlier
    // binding, so slot 0 ends empty and not with WINDOW.
    pass->ReleaseTargets();
    EXPECT_FALSE(pass->IsActive());
    EXPECT_FALSE(pass->IsCreated());
    EXPECT_FALSE(pass->UsesDepthStencil());
    EXPECT_EQ(Binding(), L"0:- 1:- 2:- 3:- DS:-");
    EXPECT_FALSE(Target(pass->GetRenderTargetAt(0)).IsValid());
    // The pass is no longer active, so there is nothing left to end.
    EXPECT_FALSE(pass->End());
}

// Writes an event's name when it opens and "end" when it closes, so the list reads like nested
// brackets.
class TextureRecordingProfiler : public Engine::GraphicsDebugProfiler {
public:
    void BeginEvent(const std::wstring& name) override { events.push_back(name); }
    void EndEvent() override { events.push_back(L"end"); }
    void SetLabel(const std::wstring&) override {}
    Lines events;
};

TEST_F(RenderToTextureTest, BeginAndEndAreMarkedForTheProfiler)
{
    TextureRecordingProfiler profiler;
    Engine::GraphicsDebugProfiler::Slot& slot = Engine::GraphicsDebugProfiler::Global();
    const auto pass = MakePass(L"P");
    ASSERT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::UNKNOWN));
    // Hooked in after creation, so that the list holds events of Begin and End alone.
    slot.profiler = &profiler;
    slot.enabled = true;
    const bool begun = pass->Begin();
    const bool ended = pass->End();
    // The slot is global and the profiler a local, so it is unhooked before anything is asserted.
    // That is why the results of Begin and End are kept in variables first.
    slot.enabled = false;
    slot.profiler = nullptr;
    EXPECT_TRUE(begun && ended);
    // Bind runs inside Begin, giving two names and two ends. End holds ResetState, which holds
    // UnBindAll, giving three of each.
    EXPECT_EQ(profiler.events, (Lines{L"RenderToTexture::Begin", L"RenderTargetManager::Bind", L"end", L"end",
                                      L"RenderToTexture::End", L"RenderTargetManager::ResetState",
                                      L"RenderTargetManager::UnBindAll", L"end", L"end", L"end"}));
}

} // namespace

namespace {

TEST(RenderToTextureLifetime, APassThatOutlivesItsManagerHasNothingLeftToUse)
{
    // Declared outside the block, so that this pointer keeps the pass alive when the renderer and
    // its manager are destroyed.
    std::shared_ptr<RenderToTexture> pass;
    {
        SupportRenderer renderer;
        pass = renderer.Manager().CreateRenderToTexture().lock();
        ASSERT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::D24S8_U));
    }
    // The pass does not own its targets: they go with the manager, and the pass is left with
    // expired pointers.
    EXPECT_TRUE(pass->GetRenderTargetAt(0).expired());
    EXPECT_TRUE(pass->GetDepthStencil().expired());
    EXPECT_FALSE(pass->Begin());
    EXPECT_TRUE(pass->Create(false, TextureFormat::ARGB8_U, {4, 4}, TextureFormat::UNKNOWN)) << "nothing left to make";
    EXPECT_FALSE(pass->Begin()) << "no manager to bind through";
}

} // namespace
