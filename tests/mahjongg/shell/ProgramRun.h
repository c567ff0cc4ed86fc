#pragma once
// Running the real program headless in a folder of its own, with an input script, and reading
// the PNG screenshots it took with CTRL+F7.

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine/rendering/ImageLibrary.h"
#include "engine/engine/resources/FileBuffer.h"
#include "support/TempFolder.h"

namespace ProgramRun {

struct Pixel {
    int r = 0;
    int g = 0;
    int b = 0;
};

struct Screenshot {
    std::vector<std::uint8_t> rgba;
    int width = 0;
    int height = 0;

    // Fractional coordinates name the pixel they fall in.
    Pixel At(double x, double y) const
    {
        const auto column = static_cast<std::size_t>(x);
        const auto row = static_cast<std::size_t>(y);
        const std::uint8_t* p = rgba.data() + (row * static_cast<std::size_t>(width) + column) * 4;
        return {p[0], p[1], p[2]};
    }
    // How many pixels of the rectangle pass the test.
    template <class Test>
    int Count(int left, int top, int right, int bottom, Test test) const
    {
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(bottom, height); ++y) {
            for (int x = std::max(left, 0); x < std::min(right, width); ++x)
                count += test(At(x, y)) ? 1 : 0;
        }
        return count;
    }
};

inline std::string Describe(const Pixel& p)
{
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

// Copies the named files and folders of the bundled content into the folder, with a Logs
// folder, so that the program writes its logs there.
inline void CopyContent(const TestSupport::TempFolder& folder, const std::vector<const char*>& names)
{
    const std::filesystem::path content = VERDALUNE_CONTENT_DIR;
    for (const char* name : names) {
        const std::filesystem::path target = folder.Path() / name;
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy(content / name, target, std::filesystem::copy_options::recursive);
    }
    folder.Write("Logs/.keep", "");
}

// Starts the program in the folder with the script and the arguments after -DEBUG, on no
// window system and no sound device; its exit value.
inline int RunProgram(const TestSupport::TempFolder& folder, const std::string& script, const std::string& arguments,
                      int timeoutSeconds)
{
    folder.Write("input.txt", script);
    folder.Write("run.sh", "cd '" + folder.Path().string() + "' && XDG_DATA_HOME='" + (folder.Path() / "data").string() +
                               "' VERDALUNE_INPUT_SCRIPT='" + (folder.Path() / "input.txt").string() +
                               "' SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null timeout -s KILL " +
                               std::to_string(timeoutSeconds) + " '" + VERDALUNE_EXECUTABLE + "' -DEBUG " + arguments +
                               " > program.out 2>&1\n");
    const std::string command = "bash '" + (folder.Path() / "run.sh").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

inline Screenshot DecodeScreenshot(const TestSupport::TempFolder& folder, const std::filesystem::path& path)
{
    const std::string bytes = folder.Read(std::filesystem::relative(path, folder.Path()).string());
    auto file = std::make_shared<Engine::FileBuffer>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                     static_cast<std::uint32_t>(bytes.size()));
    const Engine::DecodedImage image =
        Engine::ImageLibrary::Instance().DecodeImage(file, cml::vector2i(0, 0), Engine::TextureFilter::NONE, false);
    if (!image.ok)
        return {};
    Screenshot shot;
    shot.width = image.width;
    shot.height = image.height;
    shot.rgba.assign(image.pixels->GetData(), image.pixels->GetData() + image.pixels->GetSize());
    return shot;
}

// The PNG screenshots in the save folder, oldest first.
inline std::vector<std::filesystem::path> ScreenshotFiles(const TestSupport::TempFolder& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code noFolder;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.Path() / "data" / "Verdalune Mahjong", noFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("Screenshot_") && name.ends_with(".PNG"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b);
    });
    return files;
}

// The designer's options with the tiles' entry ten times as fast and a short start wait, so that
// a busy machine still has the board at rest when the script clicks.
inline void QuickEntry(const TestSupport::TempFolder& folder)
{
    std::string options = folder.Read("default_propertys.cfg");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"START_WAIT_PAUSE=\"3\"", "START_WAIT_PAUSE=\"0.5\""},
                                   {"START_MOVE_SPEED=\"1\"", "START_MOVE_SPEED=\"0.1\""}}) {
        const std::size_t at = options.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        options.replace(at, from.size(), to);
    }
    folder.Write("default_propertys.cfg", options);
}

// Script lines: CTRL+F7 at the time, and a message with a position.
inline std::string TakeScreenshot(int time)
{
    return std::to_string(time) + " KEYDOWN 0x11\n" + std::to_string(time + 20) + " KEYDOWN 0x76\n" +
           std::to_string(time + 40) + " KEYUP 0x76\n" + std::to_string(time + 60) + " KEYUP 0x11\n";
}

// Fractional coordinates are cut to whole pixels.
inline std::string Line(int time, const char* message, double x, double y)
{
    return std::to_string(time) + " " + message + " " + std::to_string(static_cast<int>(x)) + " " +
           std::to_string(static_cast<int>(y)) + "\n";
}

} // namespace ProgramRun
