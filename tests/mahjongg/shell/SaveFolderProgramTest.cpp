// The real program started on hostile files in the player's save folder: damaged profiles,
// options and configurations, a configuration the display cannot start with, numbers that fit
// no setting and a file too large to read. Each start must reach the game and end normally; a
// file that could not be used is kept byte for byte beside the one the game saves at its end.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ProgramRun.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"

namespace {

using ProgramRun::kTimeScale;

const std::filesystem::path kHostile = VERDALUNE_SAVE_FILES_DIR;
const std::string kSaveFolder = "data/Verdalune Mahjong/";

std::string ReadHostile(const char* name)
{
    std::ifstream file(kHostile / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The UTF-16LE file with every occurrence of one ASCII text replaced by another.
std::string Replaced(std::string bytes, const std::string& from, const std::string& to)
{
    const auto wide = [](const std::string& text) {
        std::string units;
        for (const char character : text)
            units += std::string{character, '\0'};
        return units;
    };
    const std::string wideFrom = wide(from);
    for (std::size_t at = bytes.find(wideFrom); at != std::string::npos; at = bytes.find(wideFrom, at + 1))
        bytes.replace(at, wideFrom.size(), wide(to));
    return bytes;
}

struct HostileFile {
    const char* what;
    // As the save folder holds it at the start.
    const char* name;
    std::string bytes;
    // Whether the game must set it aside as "<name>.bad".
    bool setAside;
    // A text the log must hold.
    std::string logged;
    // A text the file the game saved must hold.
    const wchar_t* saved = L"";
};

// The text of what the game saved under the name; empty when it does not read.
std::wstring SavedText(const TestSupport::TempFolder& folder, const std::string& name)
{
    const std::string saved = folder.Read(kSaveFolder + name);
    Engine::XML::Node root;
    if (!Engine::XML::NodeFile::FromBytes(root, std::vector<std::uint8_t>(saved.begin(), saved.end())))
        return {};
    return Engine::XML::NodeFile::ToText(root);
}

} // namespace

TEST(Program, StartsOnHostileSaveFolderFilesAndKeepsThoseItCouldNotUse)
{
    const std::string refreshBig = ReadHostile("config.cfg.refresh-big");
    // Well formed, but the display cannot start with a colour format for depth and stencil.
    const std::string colourDepth =
        Replaced(Replaced(refreshBig, "REFRESH_RATE=\"1e308\"", "REFRESH_RATE=\"0\""), "D24S8_U", "XRGB8_U");
    // A whole configuration, padded past what any node file may be.
    std::string tooLarge = refreshBig;
    tooLarge.resize(Engine::XML::NodeFile::kMaxFileBytes + 2, ' ');
    const std::vector<HostileFile> files = {
        {"a configuration cut after its first format", "config.cfg", ReadHostile("config.cfg.trunc-half"), true,
         "Engine::PlayerFile config.cfg ignored, it does not read whole (cut short): kept as config.cfg.bad"},
        {"a configuration the display cannot start with", "config.cfg", colourDepth, true,
         "Engine::PlayerFile config.cfg ignored, the display does not start with its settings"},
        {"a refresh rate no display has", "config.cfg", refreshBig, false,
         "Engine::XML::Node::GetAttribute REFRESH_RATE=\"1e+308\" does not fit, the value is kept as it was "
         "(config.cfg)"},
        {"a configuration too large to read", "config.cfg", tooLarge, true,
         "Engine::PlayerFile config.cfg ignored, it does not read whole (larger than 33554432 bytes): kept as "
         "config.cfg.bad"},
        {"profiles with flipped bits", "profile.prf", ReadHostile("profile.prf.bitflips"), true,
         "Engine::PlayerFile profile.prf ignored, it does not read whole"},
        {"profiles cut in half", "profile.prf", ReadHostile("profile.prf.trunc-half"), true,
         "Engine::PlayerFile profile.prf ignored, it does not read whole (cut short): kept as profile.prf.bad"},
        {"options cut at an odd byte", "propertys.cfg", ReadHostile("propertys.cfg.trunc-odd"), true,
         "Engine::PlayerFile propertys.cfg ignored, it does not read whole"},
        {"whole profiles", "profile.prf", ReadHostile("profile.prf"), false, "", L"\"|Anna|\""},
    };
    // The window's close ends the game once it has started, after it has read every file: a
    // close while it loads would end it before.
    const std::string script = ProgramRun::kStarted + "0 CLOSE\n";
    // Two at a time, within the test's share of the machine.
    for (std::size_t first = 0; first < files.size(); first += 2) {
        std::vector<ProgramRun::Start> starts;
        for (std::size_t i = first; i < files.size() && i < first + 2; ++i) {
            const HostileFile& file = files[i];
            starts.push_back({file.what, "", [&file](const TestSupport::TempFolder& folder) {
                                  ProgramRun::CopyContent(folder, ProgramRun::kLevelContent, ProgramRun::kBoardMenu);
                                  folder.Write(kSaveFolder + file.name, file.bytes);
                              }});
        }
        const std::vector<ProgramRun::Run> runs = ProgramRun::RunAtOnce(starts, script, 60 * kTimeScale);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const HostileFile& file = files[first + i];
            const TestSupport::TempFolder& folder = *runs[i].folder;
            SCOPED_TRACE(file.what);
            const std::string log = folder.Read("Logs/log.log");
            EXPECT_EQ(runs[i].exitValue, 0) << folder.Read("program.out");
            EXPECT_NE(log.find(file.logged), std::string::npos) << log;
            const std::string aside = kSaveFolder + file.name + ".bad";
            if (file.setAside)
                EXPECT_TRUE(folder.Read(aside) == file.bytes) << "not kept byte for byte";
            else
                EXPECT_FALSE(std::filesystem::exists(folder.Path() / aside));
            // The game's save at its end wrote a new file in the damaged one's place.
            const std::wstring saved = SavedText(folder, file.name);
            EXPECT_FALSE(saved.empty());
            EXPECT_NE(saved.find(file.saved), std::wstring::npos);
        }
    }
}
