#pragma once
// The OpenAL back-end on a loopback device for tests: sound lists built as nodes, their files in
// a memory file system, and the mixed output rendered on demand (44100 Hz, 16-bit stereo).

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/sound/ISoundPlayAble.h"
#include "engine/engine/sound/SoundBaseParams.h"
#include "engine/plugins/openal/OALSound.h"
#include "support/MakeNode.h"
#include "support/SoundFixtures.h"

namespace OALTest {

// Tests that open the default device get OpenAL Soft's silent real-time driver, whatever machine
// they run on; set before the first OpenAL call of the process.
inline const bool kNullDriverChosen = setenv("ALSOFT_DRIVERS", "null", 0) == 0;

constexpr int kRate = 44100;
// Louder than the output's dither noise, far below any sound the tests play.
constexpr int kAudible = 64;
// Frames the mixer still gives out of what it mixed before a change (a pause, a new gain): its
// latency and its gain ramp.
constexpr int kMixerDelay = 256;

using Attributes = std::initializer_list<std::pair<std::wstring, std::wstring>>;

using TestSupport::MakeNode;

// A cue template playing the given waves of a bank, one pick per pass.
inline Engine::XML::Node CueEntry(const std::wstring& name, const std::wstring& wave, const std::wstring& bank,
                                  std::initializer_list<std::wstring> mixers = {}, Attributes attributes = {})
{
    Engine::XML::Node cue = MakeNode(L"CUE_ENTRY", attributes);
    cue.AddAttribute(Engine::XML::Attribute(L"NAME", name));
    Engine::XML::Node waveNode = MakeNode(L"WAVE", {{L"WAVE", wave}});
    if (!bank.empty())
        waveNode.AddAttribute(Engine::XML::Attribute(L"WAVEBANK", bank));
    cue.AddChild(MakeNode(L"WAVES_TO_PLAY", {}, {waveNode}));
    if (mixers.size() != 0) {
        Engine::XML::Node mixerNames(L"MIXER");
        for (const std::wstring& mixer : mixers)
            mixerNames.GetProperties().emplace_back(mixer);
        cue.AddChild(mixerNames);
    }
    return cue;
}

// A mixer whose one control maps the variable 0..100 onto the volume 0..1.
inline Engine::XML::Node VolumeMixer(const std::wstring& name, const std::wstring& variable)
{
    return MakeNode(
        L"MIXER", {{L"NAME", name}},
        {MakeNode(L"VARIABLES", {{L"VARIABLE", variable}, {L"CONTROLS", L"VOLUME"}, {L"OPERATION", L"DEFAULT"}},
                  {MakeNode(L"CONTROLPOINT", {{L"DATA", L"0"}, {L"POSITION", L"0"}}),
                   MakeNode(L"CONTROLPOINT", {{L"DATA", L"1"}, {L"POSITION", L"100"}})})});
}

inline Engine::XML::Node GlobalVariable(const std::wstring& name, const std::wstring& value)
{
    return MakeNode(L"GLOBAL_VARIABLE", {{L"NAME", name}, {L"VAR_VALUE", value}});
}

// What a rendering holds: the first and last frame louder than `audible`, the loudest sample,
// and the longest run of quiet frames between the first and the last audible one.
struct Heard {
    int first = -1;
    int last = -1;
    int peak = 0;
    int longestGap = 0;

    bool Silent() const { return first < 0; }
    int Span() const { return Silent() ? 0 : last - first + 1; }
};

inline Heard Listen(const std::vector<std::int16_t>& left, int audible = kAudible)
{
    Heard heard;
    int previous = -1;
    for (int frame = 0; frame < static_cast<int>(left.size()); ++frame) {
        const int value = std::abs(static_cast<int>(left[frame]));
        heard.peak = std::max(heard.peak, value);
        if (value <= audible)
            continue;
        if (heard.first < 0)
            heard.first = frame;
        if (previous >= 0)
            heard.longestGap = std::max(heard.longestGap, frame - previous - 1);
        previous = frame;
        heard.last = frame;
    }
    return heard;
}

// Counts the Stopped signals of one playable.
class StopCounter : public SigSlot::has_slots {
public:
    void Watch(Engine::ISoundPlayAble& playable)
    {
        playable.Stopped.connect(this, &StopCounter::onStopped, SigSlot::kDefaultPriority);
    }
    int onStopped(Engine::ISoundPlayAble&, Engine::ISoundPlayableType::Enumeration)
    {
        ++count;
        return 0;
    }
    int count = 0;
};

// A back-end on a loopback device, started with no sound list; tests then load their own.
class LoopbackFixture {
public:
    LoopbackFixture()
    {
        Engine::FileSystems::Instance().Add(files);
        Restart();
    }
    ~LoopbackFixture()
    {
        sound.reset();
        Engine::FileSystems::Instance().Remove(files);
        OpenAL::OALSound::SetStreamBufferFactor(1.0f);
    }
    LoopbackFixture(const LoopbackFixture&) = delete;
    LoopbackFixture& operator=(const LoopbackFixture&) = delete;

    // A new back-end in place of the old one, started with no sound list.
    void Restart()
    {
        sound.reset();
        sound = std::make_shared<OpenAL::OALSound>(nullptr, params);
        sound->UseLoopbackDevice(kRate);
        started = sound->Init();
    }

    void AddFile(const std::wstring& name, TestSupport::Bytes bytes) { files->files[name] = std::move(bytes); }

    // The left channel of the next frames.
    std::vector<std::int16_t> Render(int frames)
    {
        std::vector<std::int16_t> stereo(static_cast<std::size_t>(frames) * 2);
        sound->RenderSamples(stereo);
        std::vector<std::int16_t> left(static_cast<std::size_t>(frames));
        for (int frame = 0; frame < frames; ++frame)
            left[frame] = stereo[2 * static_cast<std::size_t>(frame)];
        return left;
    }

    // Renders in steps of `step` frames with an update of the back-end after each, as a game
    // would, until `done` answers true or `frames` have passed.
    template <class Done>
    std::vector<std::int16_t> RenderWithUpdates(int frames, int step, Done done)
    {
        std::vector<std::int16_t> left;
        const float elapsed = static_cast<float>(step) / kRate;
        while (static_cast<int>(left.size()) < frames && !done()) {
            const std::vector<std::int16_t> part = Render(step);
            left.insert(left.end(), part.begin(), part.end());
            sound->Update(elapsed);
        }
        return left;
    }

    Engine::SoundBaseParams params;
    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(-1000);
    std::shared_ptr<OpenAL::OALSound> sound;
    bool started = false;
};

} // namespace OALTest
