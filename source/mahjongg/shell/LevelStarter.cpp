#include "mahjongg/shell/LevelStarter.h"

#include <optional>
#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "mahjongg/level/DragonLevel.h"
#include "mahjongg/level/GUISteinDrawerWindow.h"
#include "mahjongg/level/Level.h"
#include "mahjongg/level/LevelRandom.h"
#include "mahjongg/level/PharaoLevel.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "platform/kernel/StartupHeap.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");

constexpr const wchar_t* kStart = L"Mahjongg::MahjonggGame::StartLevel";
constexpr const wchar_t* kLevelTag = L"LEVEL";
// What the 144-tile board's first frames make, with room: 4 MB left a sixth of their page faults.
constexpr std::size_t kFirstFrameHeapBytes = 6u << 20;
// The pharaoh's windows, made in the board window from this template when a pharaoh level
// starts: "PHARAO_HG" and one window per area, "PHARAO_" and the area's name.
constexpr const wchar_t* kPharaoPrefab = L"PHARAOLEVEL_PREFAB";
constexpr const wchar_t* kPharaoWindowPrefix = L"PHARAO_";

// A top-level window of that name, else the first such sub-window of one.
std::shared_ptr<Engine::GUIWindow> FindWindow(const Engine::GUISystem& gui, const std::wstring& name)
{
    const std::vector<std::shared_ptr<Engine::GUIWindow>> windows = gui.GetWindows();
    for (const auto& window : windows) {
        if (window->GetName() == name)
            return window;
    }
    for (const auto& window : windows) {
        if (std::shared_ptr<Engine::GUIWindow> found = window->FindSubWindow(name))
            return found;
    }
    return nullptr;
}

// The pharaoh's windows in the board window, copied from their template when missing. False
// when there are none.
bool AddPharaoWindows(Engine::GUIWindow& board)
{
    const std::wstring field = std::wstring(kPharaoWindowPrefix) + PharaoLevel::kAreaNames[PharaoLevel::FIELD];
    if (board.FindSubWindow(field))
        return true;
    Engine::GUISystem* gui = board.GetGUISystem();
    const std::shared_ptr<Engine::GUIWindow> prefab = gui != nullptr ? gui->GetPrefab(kPharaoPrefab) : nullptr;
    if (!prefab)
        return false;
    for (const std::shared_ptr<Engine::GUIWindow>& window : prefab->GetSubWindows())
        board.AddSubWindow(Engine::GUIWindow::CloneShared(window, true));
    return board.FindSubWindow(field) != nullptr;
}

const Engine::XML::Node* FirstLevelBelow(const Engine::XML::Node& category, std::wstring varName, int depth)
{
    if (depth > LevelStarter::kMaxCategoryDepth)
        return nullptr;
    category.GetAttribute(varName, L"VAR_NAME");
    if (varName == kLevelTag)
        return category.GetChild(kLevelTag);
    for (const Engine::XML::Node* child : category.GetChildren(varName)) {
        if (const Engine::XML::Node* found = FirstLevelBelow(*child, varName, depth + 1))
            return found;
    }
    return nullptr;
}

} // namespace

LevelStarter::LevelStarter(Engine::GUISystem& gui, std::shared_ptr<MahjonggPropertys> options)
    : m_options(std::move(options))
    , m_boardWindow(FindWindow(gui, L"DRAW_LEVEL"))
    , m_levelWindow(FindWindow(gui, L"DRAW_LEVEL_HG"))
{
    m_pending.reserve(kMaxPendingInput);
    m_applying.reserve(kMaxPendingInput);
}

LevelStarter::~LevelStarter()
{
    Stop();
}

const Engine::XML::Node* LevelStarter::FindFirstLevel(const Engine::XML::Node& root, LevelType::Enumeration type)
{
    const std::wstring& typeName = LevelType::ToString(type);
    const Engine::XML::Node* categories = root.GetChild(L"CATEGORIES_" + typeName);
    if (categories == nullptr)
        return nullptr;
    return FirstLevelBelow(*categories, L"CATEGORY_" + typeName, 0);
}

LevelType::Enumeration LevelStarter::KindOf(const LevelDescription& description)
{
    if (description.type == LevelType::NORMAL || description.type == LevelType::DRAGON)
        return description.type;
    return LevelType::PHARAO;
}

bool LevelStarter::Start(const Engine::XML::Node& levelNode)
{
    Stop();
    auto description = std::make_unique<LevelDescription>();
    description->Load(levelNode);
    std::shared_ptr<BaseLevel> level;
    try {
        level = Build(*description, KindOf(*description));
    } catch (const Engine::error& failure) {
        if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
                << kStart << L" " << failure.message << L": no level";
        return false;
    }
    if (!level)
        return false;
    m_ownedDescription = std::move(description);
    SetLevel(std::move(level));
    return true;
}

std::shared_ptr<BaseLevel> LevelStarter::Build(LevelDescription& description, LevelType::Enumeration kind)
{
    if (!m_boardWindow) {
        if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
                << kStart << L" no window \"DRAW_LEVEL\": no level";
        return nullptr;
    }
    // The board's first frame makes megabytes of fresh blocks (its pieces, the sprite ring's
    // copy): backed on a worker while the level is built, they cost that frame no page faults.
    Platform::PrepareHeapGrowth(kFirstFrameHeapBytes);
    // Every start deals anew; VERDALUNE_SEED repeats a deal.
    SeedLevelStart(s_log, kStart);
    std::shared_ptr<BaseLevel> level = m_builder ? m_builder(description, kind, *this) : BuildKind(description, kind);
    if (level && s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L0).Get()
            << kStart << L" " << LevelType::ToString(kind) << L" \"" << description.levelFile << L"\" "
            << description.stoneCount / 2 << L" tiles";
    return level;
}

void LevelStarter::SetLevel(std::shared_ptr<BaseLevel> level)
{
    m_level = std::move(level);
}

bool LevelStarter::StartFirst(const Engine::XML::Node& categories, LevelType::Enumeration kind)
{
    if (const Engine::XML::Node* level = FindFirstLevel(categories, kind))
        return Start(*level);
    if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
            << kStart << L" no \"LEVEL\" of the kind " << LevelType::ToString(kind)
            << L" in the level categories: no level";
    return false;
}

std::shared_ptr<BaseLevel> LevelStarter::BuildKind(LevelDescription& description, LevelType::Enumeration kind)
{
    if (std::shared_ptr<BaseLevel> level = BuildInWindows(description, kind, m_boardWindow, m_levelWindow, m_options))
        return level;
    if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
            << kStart << L" " << LevelType::ToString(kind) << L": the board screen has no windows for this kind: no level";
    return nullptr;
}

std::shared_ptr<BaseLevel> LevelStarter::BuildInWindows(LevelDescription& description, LevelType::Enumeration kind,
                                                        const std::shared_ptr<Engine::GUIWindow>& board,
                                                        const std::shared_ptr<Engine::GUIWindow>& levelWindow,
                                                        const std::shared_ptr<MahjonggPropertys>& options)
{
    const auto drawWindow = std::make_shared<GUISteinDrawerWindow>(board);
    switch (kind) {
    case LevelType::NORMAL:
        return std::make_shared<Level>(description, board, levelWindow, options, drawWindow);
    case LevelType::DRAGON: {
        // Each segment of the dragon draws through its own window, cloned from the prefab.
        DragonLevel::WindowSeam seam = [](const std::shared_ptr<Engine::GUIWindow>& window) {
            return std::shared_ptr<SteinDrawerWindow>(std::make_shared<GUISteinDrawerWindow>(window));
        };
        return std::make_shared<DragonLevel>(description, board, levelWindow, options, drawWindow, std::move(seam));
    }
    default: {
        // Any other kind is a pharaoh level.
        if (!AddPharaoWindows(*board))
            return nullptr;
        // Each area draws and is picked through its own window; an area without one shares the
        // field's.
        PharaoLevel::AreaWindows windows;
        for (std::size_t i = 0; i < PharaoLevel::AREAS; ++i) {
            if (std::shared_ptr<Engine::GUIWindow> area =
                    board->FindSubWindow(std::wstring(kPharaoWindowPrefix) + PharaoLevel::kAreaNames[i]))
                windows[i] = std::make_shared<GUISteinDrawerWindow>(std::move(area));
        }
        return std::make_shared<PharaoLevel>(description, board, levelWindow, options, windows);
    }
    }
}

void LevelStarter::Stop()
{
    {
        const std::lock_guard lock(m_pendingLock);
        m_pending.clear();
    }
    m_level.reset();
    m_ownedDescription.reset();
}

void LevelStarter::Record(const BoardInput& input)
{
    const std::lock_guard lock(m_pendingLock);
    if (m_pending.size() < kMaxPendingInput) {
        m_pending.push_back(input);
        return;
    }
    // A flood of moves within one step: the last one takes the rest's way along.
    BoardInput& last = m_pending.back();
    if (input.kind == BoardInput::Kind::MOVE && last.kind == BoardInput::Kind::MOVE) {
        const cml::vector2f movement = last.movement + input.movement;
        last = input;
        last.movement = movement;
    }
}

void LevelStarter::Update(double elapsed)
{
    if (!m_level)
        return;
    {
        const std::lock_guard lock(m_pendingLock);
        // Both lists keep their room: no step allocates.
        m_applying.swap(m_pending);
    }
    // The level moves, marks and animates windows of the GUI (the board's, the dragon's
    // segments), which the GUI draws, on the render loop's worker with -THREADS: it plays under
    // the GUI's frame lock, as the GUI's own update does.
    std::optional<Engine::GUISystem::FrameLock> frame;
    if (m_boardWindow && m_boardWindow->GetGUISystem() != nullptr)
        frame.emplace(*m_boardWindow->GetGUISystem());
    const Stein* hovered = m_level->GetHovered();
    const Stein* selected = m_level->GetSelected();
    for (const BoardInput& input : m_applying) {
        if (m_inputHandler)
            m_inputHandler(input);
        // A handler may start another level or none.
        if (!m_level)
            break;
    }
    m_applying.clear();
    if (!m_level)
        return;
    // The hover and selection marks are drawn from the tiles' flags: the board must be drawn
    // again to show them, also where the GUI keeps its last frame.
    if (m_level->GetHovered() != hovered || m_level->GetSelected() != selected)
        m_boardWindow->MarkGUIChanged();
    m_level->Update(elapsed);
}

} // namespace Mahjongg
