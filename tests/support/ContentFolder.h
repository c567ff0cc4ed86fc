#pragma once
// The bundled content folder (VERDALUNE_CONTENT_DIR, which the includer defines) read-only in
// the process-wide file system registry while this lives.

#include <cstdint>
#include <memory>

#include "engine/engine/resources/FileSystemInfo.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/plugins/winfs/WinFileSystem.h"
#include "platform/kernel/PathConversion.h"

namespace TestSupport {

class ContentFolder {
public:
    explicit ContentFolder(std::int32_t priority = 500)
    {
        Engine::FileSystemInfo info = WinFS::WinFileSystem::DefaultInfo();
        info.FOLDER_FILE = Platform::PosixToWindowsPath(VERDALUNE_CONTENT_DIR) + L"\\";
        info.PRIORITY = priority;
        info.READONLY = true;
        m_fileSystem = std::make_shared<WinFS::WinFileSystem>(info);
        Engine::FileSystems::Instance().Add(m_fileSystem);
    }
    ~ContentFolder() { Engine::FileSystems::Instance().Remove(m_fileSystem); }
    ContentFolder(const ContentFolder&) = delete;
    ContentFolder& operator=(const ContentFolder&) = delete;

private:
    std::shared_ptr<WinFS::WinFileSystem> m_fileSystem;
};

} // namespace TestSupport
