#pragma once
// A mirror of the content folder whose game opens on the 144-tile classic level: the board
// screen entered at once (the tests' menu file that starts the active level), the level categories
// holding only the terraces, and without the intro clip, the branding images and the main menu.
// Benchmarks that time the level start here, not on the main menu.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace BenchSupport {

inline constexpr const char* kLevelCategories =
    "<CATEGORIES><TEXT_FILE FILE_NAME=\"level\\categories.lng\"/>"
    "<CATEGORIES_NORMAL SAVE_NAME=\"LEVEL_CATEGORIES_NORMAL\" ACTIVE_CATECORY=\"TERRACES\">"
    "<CATEGORY_NORMAL NAME=\"NORMAL_1\" DEFAULT_UNLOCKED=\"1\" VAR_NAME=\"LEVEL\">"
    "<LEVEL NAME=\"TERRACES\" DEFAULT_UNLOCKED=\"1\" TIME_TO_BEAT=\"390\" TIPP_UNDO_MIX_TO_BEAT=\"3\" TYPE=\"NORMAL\" "
    "LEVEL_FILE=\"Boards\\terraces.brd\"/></CATEGORY_NORMAL></CATEGORIES_NORMAL></CATEGORIES>";

// Fills `mirror` with links to the content's files but those left out (and "intro.wmv" unless
// `withIntro`); `menuFile` (a file of the tests' menus folder) stands in for the game's menu
// files.
inline void MirrorLevelContent(const std::filesystem::path& mirror, const std::filesystem::path& contentDir,
                               const std::filesystem::path& testMenusDir, bool withIntro = false,
                               std::initializer_list<const char*> leftOut = {},
                               const char* menuFile = "menu_ingame.mnu")
{
    std::filesystem::create_directories(mirror / "Logs");
    std::filesystem::create_directories(mirror / "level");
    for (const auto& entry : std::filesystem::directory_iterator(contentDir)) {
        const std::string file = entry.path().filename().string();
        // Every menu file of the game goes: the start screen's would open the game elsewhere.
        const bool menus = file.starts_with("menu") && file.ends_with(".mnu");
        bool skip = file == "branding" || file == "Logs" || menus || file == "level" ||
                    (file == "intro.wmv" && !withIntro);
        for (const char* name : leftOut)
            skip = skip || file == name;
        if (!skip)
            std::filesystem::create_symlink(entry.path(), mirror / file);
    }
    std::filesystem::create_symlink(testMenusDir / menuFile, mirror / menuFile);
    std::filesystem::create_symlink(contentDir / "level" / "categories.lng", mirror / "level" / "categories.lng");
    std::ofstream(mirror / "level" / "categories.cat", std::ios::binary) << kLevelCategories;
}

} // namespace BenchSupport
