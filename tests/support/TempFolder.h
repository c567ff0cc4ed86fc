#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything in it
// when the test ends; with its path in the engine's Windows form.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/kernel/PathConversion.h"

namespace TestSupport {

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "verdalune-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool IsMade() const { return !m_path.empty(); }
    const std::filesystem::path& Path() const { return m_path; }
    // "Z:\tmp\verdalune-abc123\" followed by the relative path.
    std::wstring Windows(std::wstring_view relative = L"") const
    {
        return Platform::PosixToWindowsPath(m_path.string()) + L"\\" + std::wstring(relative);
    }

    void Write(const std::string& relative, std::string_view contents) const
    {
        const auto path = m_path / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    std::string Read(const std::string& relative) const
    {
        std::ifstream in(m_path / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_path;
};

} // namespace TestSupport
