/*
 * Checks how render targets are bound, saved, restored, created and destroyed, using test
 * back-ends that log device pushes and creation calls as text. Most tests build a Rig, send
 * requests to its manager and then compare three views of the result: the slot each target
 * reports, the bit mask of the current state and the device log. Binding without apply is the
 * usual way to set a scene, as it changes the state but leaves the log empty. The last tests
 * install a profiler in a process-wide slot and check the markers around manager calls.
 */
#include "engine/engine/rendering/RenderTargetManager.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RenderTargetTestSupport.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/GraphicsDebugProfiler.h"
#include "engine/engine/rendering/RenderTarget.h"
#include "engine/engine/rendering/RenderTargetManagerState.h"
#include "engine/engine/rendering/RenderToTexture.h"
#include "engine/engine/rendering/Texture2D.h"

namespace {

using Engine::RenderTarget;
using Engine::RenderTargetBinding;
using Engine::TextureFormat;
using SupportRenderer = TestSupport::TestRenderer;
using TestSupport::TestRenderTarget;
using TestSupport::TestRenderTargetManager;
using Lines = std::vector<std::wstring>;

constexpr std::int32_t kUnbound = RenderTarget::kUnbound;
constexpr std::int32_t kDS = RenderTarget::kDepthStencilSlot;

// Colour targets A and B, depth/stencil targets D and E, and I, which was never created.
struct Rig {
    // Must stay the first member: the manager reference and all the targets below are obtained
    // from it, and members are initialised in the order they are declared.
    SupportRenderer renderer;
    TestRenderTargetManager& manager = renderer.Manager();
    std::shared_ptr<TestRenderTarget> a = manager.MakeTarget(L"A");
    std::shared_ptr<TestRenderTarget> b = manager.MakeTarget(L"B");
    std::shared_ptr<TestRenderTarget> d = manager.MakeTarget(L"D", true);
    std::shared_ptr<TestRenderTarget> e = manager.MakeTarget(L"E", true);
    // Skips MakeTarget, which would also create a texture. The target is therefore registered and
    // named but not valid, as the skipping and loading tests need.
    std::shared_ptr<TestRenderTarget> i = [this] {
        auto target = std::static_pointer_cast<TestRenderTarget>(manager.CreateRenderTarget().lock());
        target->SetName(L"I");
        return target;
    }();

    bool Bind(std::vector<RenderTargetBinding> entries, bool apply = true) { return manager.Bind(std::move(entries), apply); }
    // Reads through the current state, so it must not be called after UseNoState.
    std::uint32_t Mask() const { return manager.GetCurrentState()->boundMask; }
};

// One row of the binding table: a set of requests and everything that must be true after them.
struct BindCase {
    const char* what;
    // Runs the requests; checks their results itself.
    std::function<void(Rig&)> run;
    // The slots of A, B, D, E and I afterwards.
    std::vector<std::int32_t> slots;
    // Colour slot n is bit n and the depth/stencil slot is bit 30, so 0x40000004 means slot 2 plus
    // depth/stencil.
    std::uint32_t boundMask;
    // The whole device log in order; an empty list demands that nothing was pushed.
    Lines device;
};

TEST(RenderTargetManager, BindingRules)
{
    const std::vector<BindCase> cases = {
        {"binding a target to the slot it holds changes nothing",
         [](Rig& r) {
             // The only device line comes from this request, as the second one is made without
             // apply.
             EXPECT_TRUE(r.Bind({{r.a, 1}}));
             EXPECT_TRUE(r.Bind({{r.a, 1}}, false));
         },
         {1, kUnbound, kUnbound, kUnbound, kUnbound}, 0b10, {L"apply 0:- 1:A 2:- 3:- DS:-"}},
        {"binding it to another slot moves it",
         [](Rig& r) {
             // Each applying request logs the full binding, so the second line shows slot 0
             // emptied as well as slot 2 filled.
             EXPECT_TRUE(r.Bind({{r.a, 0}}));
             EXPECT_TRUE(r.Bind({{r.a, 2}}));
         },
         {2, kUnbound, kUnbound, kUnbound, kUnbound}, 0b100,
         {L"apply 0:A 1:- 2:- 3:- DS:-", L"apply 0:- 1:- 2:A 3:- DS:-"}},
        {"the displaced occupant reads -1",
         [](Rig& r) {
             // Starts from mask 0b11 with no push. Moving A onto B's slot also empties slot 0,
             // which leaves 0b10.
             EXPECT_TRUE(r.Bind({{r.a, 0}, {r.b, 1}}, false));
             EXPECT_TRUE(r.Bind({{r.a, 1}}));
         },
         {1, kUnbound, kUnbound, kUnbound, kUnbound}, 0b10, {L"apply 0:- 1:A 2:- 3:- DS:-"}},
        {"a colour target for slot 4 binds nothing and the request still succeeds",
         [](Rig& r) { EXPECT_TRUE(r.Bind({{r.a, 4}, {r.b, 3}})); },
         {kUnbound, 3, kUnbound, kUnbound, kUnbound}, 0b1000, {L"apply 0:- 1:- 2:- 3:B DS:-"}},
        {"a depth/stencil target listed for colour slot 2 goes to the depth/stencil slot",
         [](Rig& r) { EXPECT_TRUE(r.Bind({{r.d, 2}})); },
         {kUnbound, kUnbound, kDS, kUnbound, kUnbound}, 0x40000000, {L"apply 0:- 1:- 2:- 3:- DS:D"}},
        {"a second depth/stencil target replaces the first",
         [](Rig& r) { EXPECT_TRUE(r.Bind({{r.d, 0}, {r.a, 0}, {r.e, 9}}, false)); },
         {0, kUnbound, kUnbound, kDS, kUnbound}, 0x40000001, {}},
        {"invalid and empty targets are skipped",
         [](Rig& r) { EXPECT_TRUE(r.Bind({{r.i, 0}, {nullptr, 1}})); },
         {kUnbound, kUnbound, kUnbound, kUnbound, kUnbound}, 0, {L"apply 0:- 1:- 2:- 3:- DS:-"}},
        {"unBind of a target that is not bound leaves the device alone",
         [](Rig& r) {
             // Bound without apply so that any device line would have to come from the two refused
             // calls.
             EXPECT_TRUE(r.Bind({{r.b, 0}}, false));
             EXPECT_FALSE(r.manager.unBind(r.a));
             EXPECT_FALSE(r.manager.unBind(nullptr));
         },
         {kUnbound, 0, kUnbound, kUnbound, kUnbound}, 0b1, {}},
        {"unBind of a bound colour target clears exactly its bit and applies at once",
         [](Rig& r) {
             // D is listed for slot 0 like A, yet they do not compete, as D goes to the
             // depth/stencil slot. The mask falls from 0x40000003 to 0x40000002.
             EXPECT_TRUE(r.Bind({{r.a, 0}, {r.b, 1}, {r.d, 0}}, false));
             EXPECT_TRUE(r.manager.unBind(r.a));
         },
         {kUnbound, 1, kDS, kUnbound, kUnbound}, 0x40000002, {L"apply 0:- 1:B 2:- 3:- DS:D"}},
        {"unBind of the depth/stencil target",
         [](Rig& r) {
             EXPECT_TRUE(r.Bind({{r.a, 0}, {r.d, 0}}, false));
             EXPECT_TRUE(r.manager.unBind(r.d));
         },
         {0, kUnbound, kUnbound, kUnbound, kUnbound}, 0b1, {L"apply 0:A 1:- 2:- 3:- DS:-"}},
        {"UnBindAll without apply clears the state without a device update",
         [](Rig& r) {
             // The mask is 0x40000009 before the call and 0 after it.
             EXPECT_TRUE(r.Bind({{r.a, 0}, {r.b, 3}, {r.d, 0}}, false));
             r.manager.UnBindAll(false);
         },
         {kUnbound, kUnbound, kUnbound, kUnbound, kUnbound}, 0, {}},
        {"UnBindAll with nothing bound does nothing",
         [](Rig& r) { r.manager.UnBindAll(true); },
         {kUnbound, kUnbound, kUnbound, kUnbound, kUnbound}, 0, {}},
        {"after ResetState the saved targets carry their slots again, every other one -1",
         [](Rig& r) {
             // The later binding reuses A in another slot and gives A's and D's saved places to B
             // and E. The restore must therefore move A back from 0 to 2 and mark B and E unbound.
             // Two lines are logged because the test manager first empties the old binding on the
             // device and then pushes the saved one.
             EXPECT_TRUE(r.Bind({{r.a, 2}, {r.d, 0}}, false));
             const auto saved = r.manager.SaveState();
             EXPECT_TRUE(r.Bind({{r.b, 2}, {r.a, 0}, {r.e, 0}}, false));
             EXPECT_TRUE(r.manager.ResetState(saved));
         },
         {2, kUnbound, kDS, kUnbound, kUnbound}, 0x40000004,
         {L"apply 0:- 1:- 2:- 3:- DS:-", L"restore 0:- 1:- 2:A 3:- DS:D"}},
    };
    for (const BindCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each row, so neither bindings nor log lines carry over to the next.
        Rig rig;
        c.run(rig);
        // Same order as in the table: A, B, D, E, I.
        const std::vector<std::int32_t> slots = {rig.a->GetSlot(), rig.b->GetSlot(), rig.d->GetSlot(),
                                                 rig.e->GetSlot(), rig.i->GetSlot()};
        EXPECT_EQ(slots, c.slots);
        EXPECT_EQ(rig.Mask(), c.boundMask);
        EXPECT_EQ(rig.manager.device, c.device);
    }
}

TEST(RenderTargetManager, RefusesWithoutAStateOrWithAForeignOne)
{
    Rig rig;
    // Has the same four slots as the manager's own state but is of the base class, so it is
    // refused for its type and not for its size.
    const auto foreign = std::make_shared<Engine::RenderTargetManagerState>(4);
    EXPECT_FALSE(rig.manager.ResetState(foreign));
    EXPECT_FALSE(rig.manager.ResetState(nullptr));

    // With no current state, Bind and unBind report failure and UnBindAll returns quietly, all
    // without a device line.
    rig.manager.UseNoState();
    EXPECT_FALSE(rig.Bind({{rig.a, 0}}));
    EXPECT_FALSE(rig.manager.unBind(rig.a));
    rig.manager.UnBindAll(true);
    EXPECT_EQ(rig.a->GetSlot(), kUnbound);
    EXPECT_TRUE(rig.manager.device.empty());
}

TEST(RenderTargetManager, StateCopiesShareTheTargetsAndKeepThemAlive)
{
    Rig rig;
    ASSERT_TRUE(rig.Bind({{rig.a, 1}, {rig.d, 0}}, false));
    const auto saved = rig.manager.SaveState();
    EXPECT_EQ(saved->GetSlot(1), rig.a);
    EXPECT_EQ(saved->GetDepthStencil(), rig.d);
    EXPECT_EQ(saved->boundMask, 0x40000002u);
    // A slot beyond the four gives null instead of reading past the end.
    EXPECT_EQ(saved->GetSlot(7), nullptr);

    const std::weak_ptr<RenderTarget> weak = rig.a;
    // Drops the manager's own reference. The second call fails because there is no longer one to
    // drop.
    EXPECT_TRUE(rig.manager.DestroyRenderTarget(weak));
    EXPECT_FALSE(rig.manager.DestroyRenderTarget(weak)) << "held once";
    // From here only the current state and the saved copy own the target; UnBindAll removes the
    // first of these.
    rig.a.reset();
    rig.manager.UnBindAll(false);
    EXPECT_FALSE(weak.expired()) << "the saved state still binds it";
    // The slot number belongs to the target and not to the state, so it reads unbound although the
    // saved copy still lists the target in slot 1.
    EXPECT_EQ(weak.lock()->GetSlot(), kUnbound);
}

TEST(RenderTargetManager, MadeTargetsFindThemselvesAndDieWithTheManagersReference)
{
    SupportRenderer renderer;
    TestRenderTargetManager& manager = renderer.Manager();
    std::weak_ptr<RenderTarget> made = manager.CreateRenderTarget();
    const auto target = made.lock();
    // Stops the test here on failure, as the lines below dereference the pointer.
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetName(), L"RT");
    EXPECT_EQ(target->GetSlot(), kUnbound);
    EXPECT_FALSE(target->IsValid());
    EXPECT_EQ(target->GetSharedThis(), target);
    EXPECT_EQ(target->GetManager(), &manager);

    // Built directly on the stack, so no shared pointer owns it and none can be returned.
    TestRenderTarget loose(&renderer, &manager);
    EXPECT_EQ(loose.GetSharedThis(), nullptr) << "not made by the manager";

    // Kept for comparing identity after the manager has let go; the local shared pointer keeps the
    // object alive meanwhile.
    const RenderTarget* raw = target.get();
    EXPECT_TRUE(manager.DestroyRenderTarget(made));
    EXPECT_EQ(made.lock().get(), raw) << "the caller's reference still holds it";
}

TEST(RenderTargetManager, RenderToTextureNeedsTheManagersSelfReference)
{
    SupportRenderer renderer;
    // Built without MakeShared, so it lacks the component through which a manager finds its own
    // shared pointer. Creating a pass then gives an empty result.
    TestRenderTargetManager plain(&renderer);
    EXPECT_TRUE(plain.CreateRenderToTexture().expired());

    const std::weak_ptr<Engine::RenderToTexture> pass = renderer.Manager().CreateRenderToTexture();
    ASSERT_FALSE(pass.expired());
    std::vector<std::weak_ptr<RenderTarget>> targets;
    for (std::uint32_t slot = 0; slot < 4; ++slot)
        targets.push_back(pass.lock()->GetRenderTargetAt(slot));
    // Index 4, after the four colour targets at 0 to 3; the comparison with targets[0] below
    // relies on this order.
    targets.push_back(pass.lock()->GetDepthStencil());
    for (const auto& target : targets) {
        // The pass has its targets from the start, but they hold no texture yet and so are not
        // valid.
        ASSERT_FALSE(target.expired());
        EXPECT_FALSE(target.lock()->IsValid());
    }
    EXPECT_NE(targets[0].lock(), targets[4].lock());

    // The test holds only weak references, so both the pass and its five targets must be gone once
    // the manager has removed the pass.
    EXPECT_TRUE(renderer.Manager().RemoveRenderToTexture(pass));
    EXPECT_TRUE(pass.expired());
    EXPECT_FALSE(renderer.Manager().RemoveRenderToTexture(pass));
    for (const auto& target : targets)
        EXPECT_TRUE(target.expired()) << "the pass handed its targets back";
}

TEST(RenderTarget, TextureInfoIsTheTexturesOwnOrDefault)
{
    Rig rig;
    // The target has no texture yet, so the width is the unset default.
    EXPECT_EQ(rig.i->GetTextureInfo().width, Engine::Texture2DInfo::kUnset);
    ASSERT_TRUE(rig.i->Create(true, TextureFormat::R16_F, {32, 16}, true));
    const Engine::Texture2DInfo info = rig.i->GetTextureInfo();
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 16);
    EXPECT_EQ(info.actualFormat, TextureFormat::R16_F);
    EXPECT_TRUE(rig.i->IsSuspendable());
    EXPECT_EQ(rig.i->GetTexture().lock(), rig.i->GetBaseTexture().lock());
}

TEST(RenderTarget, ResetUnbindsThroughTheManagerThenReleases)
{
    Rig rig;
    ASSERT_TRUE(rig.Bind({{rig.a, 0}, {rig.b, 1}}, false));
    // The unbinding is seen in the device log, where only B remains, and the release in the
    // target's own call list.
    rig.a->Reset();
    EXPECT_EQ(rig.a->GetSlot(), kUnbound);
    EXPECT_FALSE(rig.a->IsValid());
    // The creation call is missing from the list because MakeTarget clears it.
    EXPECT_EQ(rig.a->calls, Lines{L"Release"});
    EXPECT_EQ(rig.manager.device, Lines{L"apply 0:- 1:B 2:- 3:- DS:-"});

    rig.b->Reset();
    // Release is called again, but B is already unbound. The log thus holds two lines in all: one
    // for A and one for B's first reset.
    rig.b->Reset();
    EXPECT_EQ(rig.b->calls, (Lines{L"Release", L"Release"}));
    EXPECT_EQ(rig.manager.device.size(), 2u) << "an unbound target does not reach the device";
}

TEST(RenderTarget, CreationIsRefusedWhileBound)
{
    Rig rig;
    ASSERT_TRUE(rig.Bind({{rig.a, 0}}, false));
    // The refusal comes before anything in the target is changed, so the old texture stays and the
    // target is still valid.
    EXPECT_FALSE(rig.a->Create(false, TextureFormat::ARGB8_U, {4, 4}, false));
    EXPECT_TRUE(rig.a->IsValid());
}

TEST(RenderTarget, LoadChoosesTheCreationFromTheNode)
{
    struct Case {
        const char* what;
        // NAME has to come first where it is given, because the name check below looks only at the
        // first attribute.
        std::vector<std::pair<std::wstring, std::wstring>> attributes;
        // Shows which creation method was chosen and with what. A size may come from SIZE or from
        // WIDTH and HEIGHT, a missing FORMAT reads UNKNOWN, and a switch set to "0" counts as off.
        std::wstring call;
    };
    const std::vector<Case> cases = {
        {"colour by default", {{L"NAME", L"shot"}, {L"SIZE", L"64 32"}, {L"FORMAT", L"ARGB8_U"}},
         L"CreateFromInfo 64x32 ARGB8_U"},
        {"depth/stencil, suspendable", {{L"WIDTH", L"16"}, {L"HEIGHT", L"8"}, {L"DEPTH_STENCIL", L"1"}, {L"SUSPEND_ABLE", L"1"}},
         L"CreateDepthStencilFromInfo 16x8 UNKNOWN suspendable"},
        {"switches off", {{L"DEPTH_STENCIL", L"0"}, {L"SUSPEND_ABLE", L"0"}, {L"WIDTH", L"2"}, {L"HEIGHT", L"2"}},
         L"CreateFromInfo 2x2 UNKNOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        Engine::XML::Node node(L"RENDER_TARGET");
        for (const auto& [key, value] : c.attributes)
            node.AddAttribute(Engine::XML::Attribute(key, value));
        EXPECT_TRUE(rig.i->Load(node));
        EXPECT_EQ(rig.i->calls, Lines{c.call});
        // A node without a name leaves the earlier one, "I", in place.
        EXPECT_EQ(rig.i->GetName(), c.attributes[0].first == L"NAME" ? L"shot" : L"I");
    }

    Rig rig;
    // Makes the creation fail inside the target, to show that Load passes the failure on.
    rig.i->failNextCreation = true;
    EXPECT_FALSE(rig.i->Load(Engine::XML::Node(L"RENDER_TARGET")));
}

// Counts what reaches the graphics debugger.
class RecordingProfiler : public Engine::GraphicsDebugProfiler {
public:
    void BeginEvent(const std::wstring& name) override { events.push_back(L"begin " + name); }
    void EndEvent() override { events.push_back(L"end"); }
    void SetLabel(const std::wstring& name) override { events.push_back(L"label " + name); }
    Lines events;
};

// Installs the recording profiler in the process-wide slot and empties the slot again.
class ProfilerSlot : public ::testing::Test {
protected:
    void SetUp() override { slot.profiler = &profiler; }
    void TearDown() override
    {
        // The profiler is a member of the fixture, so the process-wide pointer would dangle after
        // the test if it were left set.
        slot.profiler = nullptr;
        slot.enabled = false;
    }
    Engine::GraphicsDebugProfiler::Slot& slot = Engine::GraphicsDebugProfiler::Global();
    RecordingProfiler profiler;
};

TEST_F(ProfilerSlot, MarkersOnlyWhenTheProfilerIsEnabled)
{
    Rig rig;
    // The profiler is installed but switched off, so a bind that does reach the device must leave
    // no marker.
    slot.enabled = false;
    rig.Bind({{rig.a, 0}});
    EXPECT_TRUE(profiler.events.empty());

    slot.enabled = true;
    rig.Bind({{rig.b, 1}}, false);
    // D is not bound and the state passed below is null, yet both calls log a begin and an end:
    // the pair is closed on the refusing paths too.
    rig.manager.unBind(rig.d);
    rig.manager.UnBindAll(false);
    rig.manager.ResetState(nullptr);
    EXPECT_EQ(profiler.events, (Lines{L"begin RenderTargetManager::Bind", L"end", L"begin RenderTargetManager::unBind",
                                      L"end", L"begin RenderTargetManager::UnBindAll", L"end",
                                      L"begin RenderTargetManager::ResetState", L"end"}));
}

} // namespace
