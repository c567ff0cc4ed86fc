// Game archives: opened from memory through the registry, listed, and every entry read (and
// inflated when stored compressed) by its own name, which is also a lookup pattern.
#include <string>
#include <vector>

#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/plugins/gobfs/GOB2FileSystem.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"

namespace {

void Run(Fuzz::Bytes input)
{
    Fuzz::RegisteredFiles files;
    files->Put(L"fuzz.gob", std::vector<std::uint8_t>(input.begin(), input.end()));
    Engine::FileSystemInfo info = GOBFS::GOB2FileSystem::DefaultInfo();
    info.FOLDER_FILE = L"fuzz.gob";
    const auto archive = std::make_shared<GOBFS::GOB2FileSystem>(info);

    std::vector<Engine::FileSystems::FileEntry> entries;
    archive->FindFiles(L"*", entries);
    const std::vector<std::wstring> names = archive->GetEntryNames();
    Fuzz::Check(entries.size() == names.size(), "every entry is listed by \"*\"");
    for (const std::wstring& name : names) {
        archive->Exists(name);
        Engine::FilePtr file;
        if (archive->GetFile(file, name) && file.ReadIn(true))
            Fuzz::Check(file.GetBuffer() != nullptr, "a read entry has its bytes");
    }
}

const Fuzz::Registration kTarget{"archive", Run};

} // namespace
