#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/input/CursorAction.h"
#include "mahjongg/tiles/LevelType.h"

namespace Engine {
class Cursor;
class GUICursorEventProcessed;
class GUISystem;
class GUIWindow;
namespace XML {
class Node;
}
} // namespace Engine

namespace Mahjongg {

class BaseLevel;
class MahjonggPropertys;
class Stein;
struct LevelDescription;

// Builds the running level from a level node of the category file, by its "TYPE", into the
// board screen: the board window "DRAW_LEVEL" (drawn, clicked and hovered) and the board
// background "DRAW_LEVEL_HG"; a pharaoh level also draws its five areas in windows of their
// own inside the board window, made from the template "PHARAOLEVEL_PREFAB". The board window's
// clicks and cursor moves arrive on the input path; they are kept and handed to the level at
// the start of the next update step, since the level lives on the update path. Plays "MATCH"
// for a pair, "NO_MATCH" for a wrong click, and logs the level's end.
class LevelStarter : public SigSlot::has_slots {
public:
    // Clicks kept between two update steps at most; more in one step are dropped.
    static constexpr std::size_t kMaxPendingClicks = 64;
    // Nesting the search for the first level goes into at most (category files are content).
    static constexpr int kMaxCategoryDepth = 32;

    // Looks the two windows up in the GUI system; without "DRAW_LEVEL" no level is built.
    LevelStarter(Engine::GUISystem& gui, std::shared_ptr<MahjonggPropertys> options);
    // The level goes before the description it reads.
    ~LevelStarter() override;
    LevelStarter(const LevelStarter&) = delete;
    LevelStarter& operator=(const LevelStarter&) = delete;

    // The first "LEVEL" node of the type's root "CATEGORIES_" + name: depth first in file order
    // through the categories, each category's children read by its "VAR_NAME" (inherited,
    // "CATEGORY_" + name at the root); "LEVEL" children count only in a category whose variable
    // name is "LEVEL". Null when there is none.
    static const Engine::XML::Node* FindFirstLevel(const Engine::XML::Node& root, LevelType::Enumeration type);

    // Drops the running level, then builds the level of the node. False, logged, when the
    // board screen has no "DRAW_LEVEL", the kind cannot be built here or its constructor fails
    // (an Engine::error such as "ERROR Steinverteilung!"); then no level runs.
    bool Start(const Engine::XML::Node& levelNode);
    // The same for a description that outlives the level (a level category item's), which the
    // level then records its game into.
    bool Start(LevelDescription& description);
    // Start on FindFirstLevel's node; false, logged, when the file has no level of the kind.
    bool StartFirst(const Engine::XML::Node& categories, LevelType::Enumeration kind);
    // The level goes; pending clicks are forgotten.
    void Stop();
    // The clicks and the last hover since the previous step, in order, then the level's update.
    void Update(double elapsed);

    const std::shared_ptr<BaseLevel>& GetLevel() const { return m_level; }
    const std::shared_ptr<Engine::GUIWindow>& GetBoardWindow() const { return m_boardWindow; }
    const std::shared_ptr<Engine::GUIWindow>& GetLevelWindow() const { return m_levelWindow; }

    // The board window's slots (input path). Both return 0 and leave the event unconsumed.
    int onCursorStart(Engine::GUIWindow* window, Engine::Cursor& cursor, const Engine::CursorAction::Enumeration& action,
                      Engine::GUICursorEventProcessed& processed);
    int onCursorMove(Engine::GUIWindow* window, Engine::Cursor& cursor, const cml::vector2f& position,
                     Engine::GUICursorEventProcessed& processed);
    // The running level's slots (update path). Each returns 0.
    int onPairRemoved(Stein* first, Stein* second);
    int onInvalidClick();
    int onLevelEnded(const double& points, const bool& won, const std::uint32_t& tilesLeft);

private:
    // Start's steps; owned is the description when the starter keeps it.
    bool Begin(LevelDescription& description, std::unique_ptr<LevelDescription> owned);
    std::shared_ptr<BaseLevel> Build(LevelDescription& description);
    // The pharaoh's windows in the board window, copied from their template when missing.
    // False when there are none.
    bool AddPharaoWindows();
    void Connect(BaseLevel& level);

    std::shared_ptr<MahjonggPropertys> m_options;
    std::shared_ptr<Engine::GUIWindow> m_boardWindow;
    std::shared_ptr<Engine::GUIWindow> m_levelWindow;
    std::unique_ptr<LevelDescription> m_ownedDescription;
    // The running level's description (null without a level); not owned unless it is the one above.
    LevelDescription* m_description = nullptr;
    std::shared_ptr<BaseLevel> m_level;

    // Handed from the input path to the update path.
    std::mutex m_pendingLock;
    std::vector<cml::vector2f> m_pendingClicks;
    std::optional<cml::vector2f> m_pendingHover;
};

} // namespace Mahjongg
