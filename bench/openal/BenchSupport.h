#pragma once
// The OpenAL back-end on a loopback device with one bank whose files live in memory.

#include <memory>
#include <string>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"
#include "engine/engine/sound/SoundBaseParams.h"
#include "engine/plugins/openal/OALSound.h"
#include "support/Measure.h"
#include "support/SoundFixtures.h"

namespace OpenALBench {

// CPU time of the calling thread: the mixer of a loopback device runs on this thread only when
// asked, so what is measured is the back-end's own work.
using BenchSupport::ThreadCpuMs;

class LoopbackBank {
public:
    // One bank "BENCH" with the entry `entry` (its "NAME" is the wave name, "FILE_NAME" the file).
    LoopbackBank(const std::wstring& file, TestSupport::Bytes bytes, const Engine::XML::Node& entry)
    {
        // The back-end's start-up lines would only clutter the figures.
        Engine::Log::ReportingLevel(Engine::LogSeverity::INFO) = Engine::LogLevel::OFF;
        Engine::Log::ReportingLevel(Engine::LogSeverity::WARN) = Engine::LogLevel::OFF;
        files->files[file] = std::move(bytes);
        Engine::FileSystems::Instance().Add(files);
        sound = std::make_shared<OpenAL::OALSound>(nullptr, params);
        sound->UseLoopbackDevice(44100);
        ok = sound->Init();
        Engine::XML::Node list(L"OPENAL_PARAMS");
        Engine::XML::Node bank(L"WAVE_BANK");
        bank.AddAttribute(Engine::XML::Attribute(L"NAME", L"BENCH"));
        bank.AddChild(entry);
        list.AddChild(bank);
        ok = ok && sound->load(list);
    }
    ~LoopbackBank()
    {
        sound.reset();
        Engine::FileSystems::Instance().Remove(files);
    }
    LoopbackBank(const LoopbackBank&) = delete;
    LoopbackBank& operator=(const LoopbackBank&) = delete;

    Engine::SoundBaseParams params;
    std::shared_ptr<CoreTest::MemoryFileSystem> files = CoreTest::MemoryFileSystem::Make(-1000);
    std::shared_ptr<OpenAL::OALSound> sound;
    bool ok = false;
};

inline Engine::XML::Node Entry(const std::wstring& wave, const std::wstring& file)
{
    Engine::XML::Node entry(L"WAVE_ENTRY");
    entry.AddAttribute(Engine::XML::Attribute(L"NAME", wave));
    entry.AddAttribute(Engine::XML::Attribute(L"FILE_NAME", file));
    return entry;
}

} // namespace OpenALBench
