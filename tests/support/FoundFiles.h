#pragma once
// What a file system's FindFiles answers for a pattern: whether it found any, and the names of
// its entries, each checked to name that file system as the one that holds it.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/resources/FileSystems.h"
#include "engine/engine/resources/IFileSystem.h"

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

} // namespace TestSupport
