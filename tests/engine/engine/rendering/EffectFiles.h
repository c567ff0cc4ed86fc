#pragma once
// Effect files for the tests: a memory file system in the process-wide registry, with "Effects\"
// as the effect root folder, both undone when it goes.

#include <memory>
#include <string>

#include "engine/engine/rendering/EffectManager.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/MemoryFileSystem.h"

namespace TestSupport {

class EffectFiles {
public:
    EffectFiles()
        : m_oldRoot(Engine::EffectManager::EffectRootFolder())
        , m_files(CoreTest::MemoryFileSystem::Make(1000))
    {
        Engine::FileSystems::Instance().Add(m_files);
        Engine::EffectManager::SetEffectRootFolder(L"Effects\\");
    }
    ~EffectFiles()
    {
        Engine::FileSystems::Instance().Remove(m_files);
        Engine::EffectManager::SetEffectRootFolder(m_oldRoot);
    }
    EffectFiles(const EffectFiles&) = delete;
    EffectFiles& operator=(const EffectFiles&) = delete;

    // Under the root folder as the lookup spells it: "Effects\" + "\" + name.
    void WriteInRoot(const std::string& name, const std::string& text) { Write("Effects\\\\" + name, text); }
    void Write(const std::string& name, const std::string& text)
    {
        m_files->files[std::wstring(name.begin(), name.end())] = CoreTest::ToBytes(text);
    }

private:
    std::wstring m_oldRoot;
    std::shared_ptr<CoreTest::MemoryFileSystem> m_files;
};

} // namespace TestSupport
