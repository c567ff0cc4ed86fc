/*
 * Checks which parameters an effect passes on when it commits, using a RecordingEffect that notes
 * each call as text. Setting a parameter only stores it and marks it as changed; CommitParameters
 * sends the marked ones, kind by kind, and ends with a "commit" entry even when nothing was sent.
 * Most rules are rows of one table, each run on a new effect. The remaining tests cover the
 * immediate commit, the lifetime of textures and the names of the value types.
 */
#include "engine/engine/rendering/Effect.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RecordingEffect.h"
#include "engine/engine/rendering/EffectValueType.h"
#include "engine/engine/rendering/Texture2D.h"
#include "support/CpuTexture2D.h"

namespace {

using TestSupport::RecordingEffect;
using Calls = std::vector<std::wstring>;

// One rule of the cache: run prepares an effect, and lastCommit lists what the commit made by the
// test afterwards must send.
struct CacheCase {
    const char* what;
    // Sets parameters and commits as it likes; the calls of its last commit are compared.
    std::function<void(RecordingEffect&)> run;
    Calls lastCommit;
};

TEST(EffectParameters, SendOnlyWhatChangedInTheFixedOrder)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Both textures live for the whole test. The effect holds textures only weakly, so they would
    // otherwise expire between setting and committing.
    auto first = std::make_shared<TestSupport::CpuTexture2D>();
    auto second = std::make_shared<TestSupport::CpuTexture2D>();

    const std::vector<CacheCase> cases = {
        {"same vector after a commit sends nothing",
         [](RecordingEffect& e) {
             e.SetVector4(L"c", {1, 2, 3, 4});
             e.CommitParameters();
             e.SetVector4(L"c", {1, 2, 3, 4});
         },
         {L"commit"}},
        {"changed and back before the commit sends the first value once",
         [](RecordingEffect& e) {
             // The value is compared with the last one set, not the last one sent. Setting {1, 5}
             // marks the entry, and going back to {1, 2} does not clear the mark.
             e.SetVector2(L"c", {1, 2});
             e.CommitParameters();
             e.SetVector2(L"c", {1, 5});
             e.SetVector2(L"c", {1, 2});
         },
         {L"v2 c=1,2", L"commit"}},
        {"a matrix goes out again when set to its value",
         [](RecordingEffect& e) {
             // Matrices are not compared with the stored value, so setting one marks it each time.
             e.SetMatrix(L"m", {7});
             e.SetMatrix3(L"n", {8});
             e.CommitParameters();
             e.SetMatrix(L"m", {7});
             e.SetMatrix3(L"n", {8});
         },
         {L"m4 m=7", L"m3 n=8", L"commit"}},
        {"NaN never compares equal",
         [nan](RecordingEffect& e) {
             // NaN is unequal even to itself, so the entry counts as changed on each set. One such
             // component is enough for a whole vector.
             e.SetFloat(L"f", nan);
             e.SetVector3(L"v", {0, nan, 0});
             e.CommitParameters();
             e.SetFloat(L"f", nan);
             e.SetVector3(L"v", {0, nan, 0});
         },
         {L"v3 v=0,nan,0", L"f f=nan", L"commit"}},
        {"same int and float send nothing",
         [](RecordingEffect& e) {
             e.SetInt(L"i", 3);
             e.SetFloat(L"f", 0.5f);
             e.CommitParameters();
             e.SetInt(L"i", 3);
             e.SetFloat(L"f", 0.5f);
         },
         {L"commit"}},
        {"kinds in fixed order, names by code unit",
         [first](RecordingEffect& e) {
             // Set in a mixed order on purpose: the texture comes first here and goes out last.
             // Within a kind, capitals sort before small letters, which puts Zeta ahead of alpha
             // and zeta.
             e.SetTexture(L"tex", first);
             e.SetInt(L"b", 1);
             e.SetMatrix3(L"m3", {3});
             e.SetMatrix(L"m4", {4});
             e.SetFloat(L"a", 2);
             e.SetVector2(L"v2", {1, 1});
             e.SetVector3(L"v3", {1, 1, 1});
             e.SetVector4(L"zeta", {1, 1, 1, 1});
             e.SetVector4(L"Zeta", {2, 2, 2, 2});
             e.SetVector4(L"alpha", {3, 3, 3, 3});
         },
         {L"v4 Zeta=2,2,2,2", L"v4 alpha=3,3,3,3", L"v4 zeta=1,1,1,1", L"v3 v3=1,1,1", L"v2 v2=1,1", L"f a=2",
          L"i b=1", L"m4 m4=4", L"m3 m3=3", L"t tex=set", L"commit"}},
        {"an expired texture replaced by another is sent",
         [second](RecordingEffect& e) {
             // The texture dies after it was sent, so the cached pointer is expired and differs
             // from the new texture.
             auto gone = std::make_shared<TestSupport::CpuTexture2D>();
             e.SetTexture(L"t", gone);
             e.CommitParameters();
             gone.reset();
             e.SetTexture(L"t", second);
         },
         {L"t t=set", L"commit"}},
        {"an expired texture set to none is not sent",
         [](RecordingEffect& e) {
             // An expired entry compares equal to no texture, so setting none changes nothing and
             // no call goes out.
             auto gone = std::make_shared<TestSupport::CpuTexture2D>();
             e.SetTexture(L"t", gone);
             e.CommitParameters();
             gone.reset();
             e.SetTexture(L"t", nullptr);
         },
         {L"commit"}},
        {"a texture that expired before the commit unbinds",
         [](RecordingEffect& e) {
             // Here the entry is still waiting to be sent when its texture dies, so the commit
             // finds nothing behind it and sends none.
             auto gone = std::make_shared<TestSupport::CpuTexture2D>();
             e.SetTexture(L"t", gone);
             gone.reset();
         },
         {L"t t=none", L"commit"}},
        {"the same texture again is not sent",
         [first](RecordingEffect& e) {
             e.SetTexture(L"t", first);
             e.CommitParameters();
             e.SetTexture(L"t", first);
         },
         {L"commit"}},
        {"after Clear only CommitChanges",
         [first](RecordingEffect& e) {
             // Clear drops the values together with their marks, so nothing set before it is sent.
             e.SetVector4(L"c", {1, 2, 3, 4});
             e.SetTexture(L"t", first);
             e.Clear();
         },
         {L"commit"}},
        {"textures are sent again after a device loss",
         [first](RecordingEffect& e) {
             // Only the texture is marked again; the integer was sent by the earlier commit and
             // stays unmarked.
             e.SetTexture(L"t", first);
             e.SetInt(L"i", 1);
             e.CommitParameters();
             e.MarkTexturesDirty();
         },
         {L"t t=set", L"commit"}},
    };
    for (const CacheCase& c : cases) {
        RecordingEffect effect;
        c.run(effect);
        // Forgets the calls of commits made inside run, leaving only those of the commit below.
        effect.calls.clear();
        effect.CommitParameters();
        EXPECT_EQ(effect.calls, c.lastCommit) << c.what;
    }
}

TEST(EffectParameters, CommitNowSendsEveryDirtyEntryOfEveryKind)
{
    RecordingEffect effect;
    effect.SetFloat(L"f", 1);
    // The third argument commits at once, and that covers the float set earlier, not just this
    // integer. Repeated with the same value, it sends no parameter but still commits.
    effect.SetInt(L"i", 2, true);
    EXPECT_EQ(effect.calls, (Calls{L"f f=1", L"i i=2", L"commit"}));
    effect.calls.clear();
    effect.SetInt(L"i", 2, true);
    EXPECT_EQ(effect.calls, Calls{L"commit"});
}

// The commit has already used the texture, yet releasing the caller's pointer must destroy it: the
// effect may not keep it alive.
TEST(EffectParameters, TheCacheHoldsTexturesWeakly)
{
    RecordingEffect effect;
    auto texture = std::make_shared<TestSupport::CpuTexture2D>();
    const std::weak_ptr<Engine::Texture2D> watch = texture;
    effect.SetTexture(L"t", texture, true);
    texture.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(EffectParameters, ValueTypesByName)
{
    EXPECT_EQ(Engine::EffectValueType::FromString(L"MATRIX3x3_VALUE"), Engine::EffectValueType::MATRIX3x3_VALUE);
    EXPECT_EQ(Engine::EffectValueType::ToString(Engine::EffectValueType::ORG_BACKBUFFER), L"ORG_BACKBUFFER");
    // Pins the numeric value, so inserting an entry ahead of RENDER_TARGET would show up here.
    EXPECT_EQ(static_cast<int>(Engine::EffectValueType::RENDER_TARGET), 10);
}

} // namespace
