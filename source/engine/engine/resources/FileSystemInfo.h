#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/resources/FileSystemType.h"

namespace Engine {

namespace XML {
class Node;
}

// How a file-system node or a start parameter describes one file system.
struct FileSystemInfo {
    FileSystemType::Enumeration TYPE = FileSystemType::NATIVE;
    // Lower values are searched first.
    std::int32_t PRIORITY = 0;
    // The root folder of a native file system; the name pattern of game archives.
    std::wstring FOLDER_FILE;
    bool READONLY = false;

    // Reads the attributes "TYPE", "PRIORITY", "FOLDER_FILE" and "READONLY"; a missing one
    // keeps its value.
    void Load(const XML::Node& node);
};

} // namespace Engine
