// The sound list and the sounds the game ships, played as the game plays them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "OALTestSupport.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/sound/ISoundCue.h"
#include "engine/plugins/openal/OALSound.h"
#include "engine/plugins/openal/OALStreamWave.h"
#include "engine/plugins/openal/OALWavebank.h"

namespace {

TestSupport::Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return TestSupport::Bytes(std::istreambuf_iterator<char>(in), {});
}

class ContentSounds : public testing::Test, public OALTest::LoopbackFixture {
protected:
    // The content's files under the names the game looks for; the back-end started on the list
    // that "sounds.tload" names.
    ContentSounds()
    {
        const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
        AddFile(L"sounds.tload", ReadFile(content / "sounds.tload"));
        for (const auto& entry : std::filesystem::directory_iterator(content / "Sounds"))
            AddFile(L"Sounds\\" + entry.path().filename().wstring(), ReadFile(entry.path()));
        Engine::XML::NodeFile::Load(params.GetSoundParams(), L"sounds.tload");
        Restart();
    }
};

TEST_F(ContentSounds, TheGameCuesPlayAtTheStoredVolumes)
{
    ASSERT_TRUE(started);
    ASSERT_TRUE(sound->GetWavebank(L"SFX"));
    EXPECT_EQ(sound->GetDefaultWavebank(), sound->GetWavebank(L"SFX"));
    for (const wchar_t* name : {L"MATCH", L"NO_MATCH", L"KLICK"}) {
        SCOPED_TRACE(testing::Message() << name);
        const auto cue = sound->PlayCue(name, 0.0f, {}, 0).lock();
        ASSERT_TRUE(cue);
        EXPECT_FLOAT_EQ(cue->GetMixVolume(), 0.5f) << "sound volume 50, focused";
        const OALTest::Heard heard = OALTest::Listen(RenderWithUpdates(OALTest::kRate, 1024, [&] { return cue->IsStopped(); }));
        EXPECT_FALSE(heard.Silent());
        EXPECT_TRUE(cue->IsStopped());
    }
}

TEST_F(ContentSounds, TheMusicStreamsAndFallsSilentWithoutFocus)
{
    ASSERT_TRUE(started);
    const auto music = sound->PlayCue(L"MUSIC", 0.0f, {}, 0).lock();
    ASSERT_TRUE(music);
    EXPECT_TRUE(std::dynamic_pointer_cast<OpenAL::OALStreamWave>(music->GetCurrentWave()));

    const OALTest::Heard playing = OALTest::Listen(RenderWithUpdates(3 * OALTest::kRate, 1024, [] { return false; }));
    EXPECT_FALSE(playing.Silent());
    EXPECT_LT(playing.longestGap, OALTest::kRate / 4) << "no buffer ran dry";

    sound->SetFocus(false);
    Render(OALTest::kMixerDelay);
    EXPECT_TRUE(OALTest::Listen(RenderWithUpdates(OALTest::kRate / 2, 1024, [] { return false; })).Silent());
    EXPECT_TRUE(music->IsRunning()) << "silent, not stopped";
}

} // namespace
