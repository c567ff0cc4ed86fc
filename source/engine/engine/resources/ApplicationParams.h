#pragma once

#include <memory>
#include <string>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/resources/AppSavePath.h"

namespace Platform {
class VersionInfo;
}

namespace Engine {

class IFileSystem;

struct VersionNumbers {
    int major = 0;
    int minor = 0;
    int build = 0;
    int revision = 0;
};

// The running program described to itself: product name and version, the texts of its version
// block, the folders it lives in and, above all, the folder that keeps the player's data.
// Filled from the executable's version block when made; "APP_PARAMS" nodes override it, and
// the three signals tell listeners of a new product name, save folder or version.
class ApplicationParams : public Object {
public:
    // The running executable, the current folder and the executable's version block.
    ApplicationParams();
    // A program at exePath (Windows form), started in workingFolder, with that version block.
    ApplicationParams(const std::wstring& exePath, const std::wstring& workingFolder,
                      const Platform::VersionInfo* versionBlock);
    ~ApplicationParams() override;

    // Applies an "APP_PARAMS" node. A "VERSION" emits the version signal at once; a new
    // product name and a new save folder are announced after every key is applied.
    bool Load(const XML::Node& node) override;

    // The save folder of the current mode, ending in a backslash; empty for an unknown mode.
    std::wstring GetSavePath() const;
    // Emits the save-path signal even when the mode stays the same.
    void SetSaveMode(APP_SAVE_PATH::Enumeration mode);
    APP_SAVE_PATH::Enumeration GetSaveMode() const { return m_saveMode; }

    const std::wstring& GetProductName() const { return m_productName; }
    const std::wstring& GetSaveDirectoryName() const { return m_saveDirectoryName; }
    const VersionNumbers& GetProductVersion() const { return m_productVersion; }
    const std::wstring& GetVersionText() const { return m_versionText; }
    const VersionNumbers& GetFileVersion() const { return m_fileVersion; }
    const std::wstring& GetFileVersionText() const { return m_fileVersionText; }
    const std::wstring& GetDescription() const { return m_description; }
    const std::wstring& GetCopyright() const { return m_copyright; }
    const std::wstring& GetHomepage() const { return m_homepage; }
    const std::wstring& GetUpdatePage() const { return m_updatePage; }
    // Without a trailing backslash.
    const std::wstring& GetWorkingDirectory() const { return m_workingDirectory; }
    // The executable's folder, without a trailing backslash.
    const std::wstring& GetAppDirectory() const { return m_appDirectory; }
    const std::wstring& GetExeName() const { return m_exeName; }
    const std::wstring& GetExePath() const { return m_exePath; }

    // The file system on the save folder, which the engine replaces when the folder changes.
    const std::shared_ptr<IFileSystem>& GetSaveFolderFileSystem() const { return m_saveFolderFileSystem; }
    void SetSaveFolderFileSystem(std::shared_ptr<IFileSystem> fileSystem);

    SigSlot::signal1<const std::wstring&> SignalProductNameChanged;
    SigSlot::signal2<const APP_SAVE_PATH::Enumeration&, const std::wstring&> SignalSavePathChanged;
    SigSlot::signal4<const int&, const int&, const int&, const int&> SignalVersionChanged;

private:
    void ReadVersionBlock(const Platform::VersionInfo& versionBlock);

    std::wstring m_workingDirectory;
    std::wstring m_productName;
    std::wstring m_saveDirectoryName;
    VersionNumbers m_productVersion;
    std::wstring m_versionText;
    VersionNumbers m_fileVersion;
    std::wstring m_fileVersionText;
    std::wstring m_description;
    std::wstring m_copyright;
    std::wstring m_homepage;
    std::wstring m_updatePage;
    std::wstring m_appDirectory;
    std::wstring m_exeName;
    std::wstring m_exePath;
    APP_SAVE_PATH::Enumeration m_saveMode = APP_SAVE_PATH::EXE;
    std::shared_ptr<IFileSystem> m_saveFolderFileSystem;
};

} // namespace Engine
