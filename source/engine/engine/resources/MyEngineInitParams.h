#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/resources/AppSavePath.h"
#include "engine/engine/resources/ConfigSection.h"
#include "engine/engine/resources/FileSystemInfo.h"
#include "engine/engine/resources/FileSystemType.h"

namespace Engine {

// What the engine's start-up needs before it has read any file. The defaults are the engine's
// own record; the program entry hands Init a record of its own, which replaces them.
struct MyEngineInitParams {
    // FileSystemType; END means the save folder gets no file system of its own.
    int saveFolderFileSystemType = FileSystemType::END;
    std::int32_t saveFolderFileSystemPriority = INT32_MIN;
    std::vector<FileSystemInfo> fileSystems;
    // Collected from the init file only: every back-end is compiled in.
    std::vector<std::wstring> plugins;
    std::vector<std::wstring> fallbackPlugins;
    std::wstring commandLine;
    std::wstring configFile = L"config.cfg";
    // ConfigSection flags: the parts of the configuration file that are read and written.
    int configSections = ConfigSection::ALL;
    std::wstring initFile = L"Init.ini";
    std::wstring soundParamsFile = L"sounds.tload";
    // APP_SAVE_PATH.
    int savePathMode = APP_SAVE_PATH::APPDATA;
    std::wstring effectRootFolder = L"Effects\\";
};

} // namespace Engine
