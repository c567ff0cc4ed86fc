#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/input/CursorAction.h"
#include "mahjongg/tiles/LevelType.h"

namespace Engine {
class GUISystem;
class GUIWindow;
namespace XML {
class Node;
}
} // namespace Engine

namespace Mahjongg {

class BaseLevel;
class MahjonggPropertys;
struct LevelDescription;

// What the board window reported on the input path, kept for the next update step.
struct BoardInput {
    enum class Kind { START, DOUBLE_CLICK, MOVE };
    Kind kind = Kind::START;
    Engine::CursorAction::Enumeration action = Engine::CursorAction::ACTION1;
    // The cursor's position (a move's camera is looked up there).
    cml::vector2f cursor;
    // The position a move reports (the hover's).
    cml::vector2f position;
    // The cursor's movements summed since the previous record of a move.
    cml::vector2f movement;
    // A move's: whether the first action was held.
    bool actionHeld = false;
    // Whether the window had the focus.
    bool focus = true;
};

// Builds the running level from a level description, by its kind, into the board screen: the
// board window "DRAW_LEVEL" (drawn, clicked and hovered) and the board background
// "DRAW_LEVEL_HG"; a pharaoh level also draws its five areas in windows of their own inside the
// board window, made from the template "PHARAOLEVEL_PREFAB". What the board window reports
// arrives on the input path; it is kept and handed, in order, to the input handler at the start
// of the next update step, since the level lives on the update path.
class LevelStarter {
public:
    // Records kept between two update steps at most; past that, moves merge into the last one
    // and presses are dropped.
    static constexpr std::size_t kMaxPendingInput = 256;
    // Nesting the search for the first level goes into at most (category files are content).
    static constexpr int kMaxCategoryDepth = 32;

    // Builds the level of a kind; may throw Engine::error as the level constructors do.
    using Builder = std::function<std::shared_ptr<BaseLevel>(LevelDescription& description, LevelType::Enumeration kind,
                                                             LevelStarter& starter)>;
    // Applies one record on the update path, with the running level.
    using InputHandler = std::function<void(const BoardInput& input)>;

    // Looks the two windows up in the GUI system; without "DRAW_LEVEL" no level is built.
    LevelStarter(Engine::GUISystem& gui, std::shared_ptr<MahjonggPropertys> options);
    // The level goes before the description it reads.
    ~LevelStarter();
    LevelStarter(const LevelStarter&) = delete;
    LevelStarter& operator=(const LevelStarter&) = delete;

    // The first "LEVEL" node of the type's root "CATEGORIES_" + name: depth first in file order
    // through the categories, each category's children read by its "VAR_NAME" (inherited,
    // "CATEGORY_" + name at the root); "LEVEL" children count only in a category whose variable
    // name is "LEVEL". Null when there is none.
    static const Engine::XML::Node* FindFirstLevel(const Engine::XML::Node& root, LevelType::Enumeration type);
    // The kind a description's "TYPE" builds: NORMAL, DRAGON, and a pharaoh level for any other.
    static LevelType::Enumeration KindOf(const LevelDescription& description);

    // Drops the running level, then builds the level of the node. False, logged, when the
    // board screen has no "DRAW_LEVEL", the kind cannot be built here or its constructor fails
    // (an Engine::error such as "ERROR Steinverteilung!"); then no level runs.
    bool Start(const Engine::XML::Node& levelNode);
    // Start on FindFirstLevel's node; false, logged, when the file has no level of the kind.
    bool StartFirst(const Engine::XML::Node& categories, LevelType::Enumeration kind);
    // A new level of the kind over the description (which must outlive it): each start deals
    // anew. Null, logged, without a board window or the windows the kind needs. Throws what the
    // level's constructor throws. The running level is not touched.
    std::shared_ptr<BaseLevel> Build(LevelDescription& description, LevelType::Enumeration kind);
    // A new level of the kind drawn in the board window over the level window, each part through
    // a window of its own: the board's, the dragon's segments' (cloned by the level), a pharaoh
    // level's areas' (copied into the board window from "PHARAOLEVEL_PREFAB" when missing). Null
    // when a pharaoh level finds no windows for its areas. Throws what the level's constructor
    // throws. The game's previews build their levels here too.
    static std::shared_ptr<BaseLevel> BuildInWindows(LevelDescription& description, LevelType::Enumeration kind,
                                                     const std::shared_ptr<Engine::GUIWindow>& board,
                                                     const std::shared_ptr<Engine::GUIWindow>& levelWindow,
                                                     const std::shared_ptr<MahjonggPropertys>& options);
    // The level runs from here on (null: none runs).
    void SetLevel(std::shared_ptr<BaseLevel> level);
    // The level goes; pending input is forgotten.
    void Stop();
    // The input since the previous step, in order, then the level's update.
    void Update(double elapsed);

    // In place of the three kinds (tests, tools); an empty one builds them again.
    void SetBuilder(Builder builder) { m_builder = std::move(builder); }
    void SetInputHandler(InputHandler handler) { m_inputHandler = std::move(handler); }
    // Input path: kept for the next update step.
    void Record(const BoardInput& input);

    const std::shared_ptr<BaseLevel>& GetLevel() const { return m_level; }
    const std::shared_ptr<Engine::GUIWindow>& GetBoardWindow() const { return m_boardWindow; }
    const std::shared_ptr<Engine::GUIWindow>& GetLevelWindow() const { return m_levelWindow; }
    const std::shared_ptr<MahjonggPropertys>& GetOptions() const { return m_options; }

private:
    std::shared_ptr<BaseLevel> BuildKind(LevelDescription& description, LevelType::Enumeration kind);

    std::shared_ptr<MahjonggPropertys> m_options;
    std::shared_ptr<Engine::GUIWindow> m_boardWindow;
    std::shared_ptr<Engine::GUIWindow> m_levelWindow;
    // The description of a level started from a node, which the starter keeps.
    std::unique_ptr<LevelDescription> m_ownedDescription;
    std::shared_ptr<BaseLevel> m_level;
    Builder m_builder;
    InputHandler m_inputHandler;

    // Handed from the input path to the update path; the two lists swap, keeping their room.
    std::mutex m_pendingLock;
    std::vector<BoardInput> m_pending;
    std::vector<BoardInput> m_applying;
};

} // namespace Mahjongg
