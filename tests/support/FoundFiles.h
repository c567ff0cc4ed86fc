#pragma once
// What a file system's FindFiles answers for a pattern: whether it found any, and the names of
// its entries, each checked to name that file system as the one that holds it; what a file it
// opened holds; what its GetFile logs.

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/foundation/LogCapture.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/FilePtr.h"
#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"
#include "support/LogLines.h"
#include "support/Narrow.h"

namespace TestSupport {

struct FoundFiles {
    bool answer = false;
    std::vector<std::wstring> names;
};

inline FoundFiles FindFiles(const std::shared_ptr<Engine::IFileSystem>& fileSystem, const std::wstring& pattern)
{
    FoundFiles found;
    std::vector<Engine::FileSystems::FileEntry> entries;
    found.answer = fileSystem->FindFiles(pattern, entries);
    for (const auto& entry : entries) {
        found.names.push_back(entry.name);
        EXPECT_EQ(entry.fileSystem, fileSystem);
    }
    return found;
}

// The file's bytes as text.
inline std::string Contents(const Engine::FilePtr& file)
{
    const auto bytes = file.GetBuffer()->GetBytes();
    return std::string(bytes.begin(), bytes.end());
}

// A name asked of GetFile and the one line it logs (with the debug lines reported).
struct LoggedGetFile {
    const wchar_t* name;
    std::wstring message;
};

inline void ExpectGetFileLogs(Engine::IFileSystem& fileSystem, std::initializer_list<LoggedGetFile> cases)
{
    for (const LoggedGetFile& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        Engine::LogCapture capture;
        Engine::FilePtr file;
        fileSystem.GetFile(file, c.name);
        EXPECT_EQ(LogMessages(capture), std::vector<std::wstring>{c.message});
    }
}

} // namespace TestSupport
