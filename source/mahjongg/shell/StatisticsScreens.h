#pragma once

#include <array>
#include <memory>
#include <vector>

#include "mahjongg/tiles/LevelType.h"

namespace Engine {
class GUISystem;
class GUIWindow;
}
namespace Misc {
class BaseHighscore;
class BaseProfil;
class Category;
}

namespace Mahjongg {

class MahjonggLevelCategories;

// What the statistics screens show, written into the windows of a GUI system: the game object
// fills its screens with these, and the profile file's fuzz target runs them over what a file
// loaded. Labels are formatted from their own text ids; missing windows, prefab, styles and
// fonts are skipped. The caller holds the GUI system's frame lock where the render step draws.
namespace StatisticsScreens {

using Roots = std::array<std::shared_ptr<Misc::Category>, LevelType::END>;

// The "S_" labels from the kinds' totals, and "S_TROPHY_" + kind at once "ANI_ON" when every
// level of the kind was won once (also for a kind without levels), else "ANI_OFF".
void FillTotals(Engine::GUISystem& gui, const Roots& roots);
// The "LS_" labels from the level's statistic; "HIGHSCORE_PANEL" refilled from
// "HIGHSCORE_BUTTON_PREFAB", a button per entry down the column, the player's own (by name) in
// "HIGHSCORE_OWN", others in "HIGHSCORE_FREMD", each carrying its entry. The new buttons, best
// first; none when the panel or the prefab is missing.
std::vector<std::shared_ptr<Engine::GUIWindow>> FillLevel(Engine::GUISystem& gui, const MahjonggLevelCategories& level,
                                                          const Misc::BaseProfil* player);
// "HD_LABEL" from one entry.
void FillDetail(Engine::GUISystem& gui, const Misc::BaseHighscore& entry);

} // namespace StatisticsScreens
} // namespace Mahjongg
