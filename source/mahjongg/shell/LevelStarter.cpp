#include "mahjongg/shell/LevelStarter.h"

#include <utility>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/gui/GUISystem.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/input/Cursor.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/sound/ISound.h"
#include "mahjongg/level/DragonLevel.h"
#include "mahjongg/level/GUISteinDrawerWindow.h"
#include "mahjongg/level/Level.h"
#include "mahjongg/level/LevelRandom.h"
#include "mahjongg/level/PharaoLevel.h"
#include "mahjongg/tiles/LevelDescription.h"

namespace Mahjongg {
namespace {

constinit Engine::LogSource s_log(L"MahjonggGame", L"GAME");

constexpr const wchar_t* kStart = L"Mahjongg::MahjonggGame::StartLevel";
constexpr const wchar_t* kLevelTag = L"LEVEL";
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

void Play(const wchar_t* sound)
{
    Engine::ISound* back = Engine::MyEngine::Instance().GetSound();
    if (back != nullptr)
        back->Play(sound, 0.0f);
}

} // namespace

LevelStarter::LevelStarter(Engine::GUISystem& gui, std::shared_ptr<MahjonggPropertys> options)
    : m_options(std::move(options))
    , m_boardWindow(FindWindow(gui, L"DRAW_LEVEL"))
    , m_levelWindow(FindWindow(gui, L"DRAW_LEVEL_HG"))
{
    m_pendingClicks.reserve(kMaxPendingClicks);
    if (m_boardWindow) {
        m_boardWindow->sigCursorStart.connect(this, &LevelStarter::onCursorStart, SigSlot::kDefaultPriority);
        m_boardWindow->sigCursorMove.connect(this, &LevelStarter::onCursorMove, SigSlot::kDefaultPriority);
    }
}

LevelStarter::~LevelStarter()
{
    // No input slot may run while the level goes.
    disconnect_all();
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

bool LevelStarter::Start(const Engine::XML::Node& levelNode)
{
    auto description = std::make_unique<LevelDescription>();
    description->Load(levelNode);
    LevelDescription& read = *description;
    return Begin(read, std::move(description));
}

bool LevelStarter::Start(LevelDescription& description)
{
    return Begin(description, nullptr);
}

bool LevelStarter::Begin(LevelDescription& description, std::unique_ptr<LevelDescription> owned)
{
    Stop();
    if (!m_boardWindow) {
        if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
                << kStart << L" no window \"DRAW_LEVEL\": no level";
        return false;
    }
    // Every start deals anew; VERDALUNE_SEED repeats a deal.
    SeedLevelStart(s_log, kStart);
    std::shared_ptr<BaseLevel> level;
    try {
        level = Build(description);
    } catch (const Engine::error& failure) {
        if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
            Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
                << kStart << L" " << failure.message << L": no level";
        return false;
    }
    if (!level)
        return false;
    Connect(*level);
    m_ownedDescription = std::move(owned);
    m_description = &description;
    m_level = std::move(level);
    if (s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L0).Get()
            << kStart << L" " << LevelType::ToString(m_description->type) << L" \"" << m_description->levelFile
            << L"\" " << m_description->stoneCount / 2 << L" tiles";
    return true;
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

std::shared_ptr<BaseLevel> LevelStarter::Build(LevelDescription& description)
{
    const auto drawWindow = std::make_shared<GUISteinDrawerWindow>(m_boardWindow);
    switch (description.type) {
    case LevelType::NORMAL:
        return std::make_shared<Level>(description, m_boardWindow, m_levelWindow, m_options, drawWindow);
    case LevelType::DRAGON: {
        // Each segment of the dragon draws through its own window, cloned from the prefab.
        DragonLevel::WindowSeam seam = [](const std::shared_ptr<Engine::GUIWindow>& window) {
            return std::shared_ptr<SteinDrawerWindow>(std::make_shared<GUISteinDrawerWindow>(window));
        };
        return std::make_shared<DragonLevel>(description, m_boardWindow, m_levelWindow, m_options, drawWindow,
                                             std::move(seam));
    }
    default: {
        // Any other kind is a pharaoh level.
        if (!AddPharaoWindows())
            break;
        // Each area draws and is picked through its own window; an area without one shares the
        // field's.
        PharaoLevel::AreaWindows windows;
        for (std::size_t i = 0; i < PharaoLevel::AREAS; ++i) {
            if (std::shared_ptr<Engine::GUIWindow> area = m_boardWindow->FindSubWindow(
                    std::wstring(kPharaoWindowPrefix) + PharaoLevel::kAreaNames[i]))
                windows[i] = std::make_shared<GUISteinDrawerWindow>(std::move(area));
        }
        return std::make_shared<PharaoLevel>(description, m_boardWindow, m_levelWindow, m_options, windows);
    }
    }
    if (s_log.IsEnabled(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L0).Get()
            << kStart << L" " << LevelType::ToString(description.type)
            << L": the board screen has no windows for this kind: no level";
    return nullptr;
}

bool LevelStarter::AddPharaoWindows()
{
    const std::wstring field = std::wstring(kPharaoWindowPrefix) + PharaoLevel::kAreaNames[PharaoLevel::FIELD];
    if (m_boardWindow->FindSubWindow(field))
        return true;
    Engine::GUISystem* gui = m_boardWindow->GetGUISystem();
    const std::shared_ptr<Engine::GUIWindow> prefab = gui != nullptr ? gui->GetPrefab(kPharaoPrefab) : nullptr;
    if (!prefab)
        return false;
    for (const std::shared_ptr<Engine::GUIWindow>& window : prefab->GetSubWindows())
        m_boardWindow->AddSubWindow(Engine::GUIWindow::CloneShared(window, true));
    return m_boardWindow->FindSubWindow(field) != nullptr;
}

void LevelStarter::Connect(BaseLevel& level)
{
    level.PairRemoved.connect(this, &LevelStarter::onPairRemoved, SigSlot::kDefaultPriority);
    level.InvalidClick.connect(this, &LevelStarter::onInvalidClick, SigSlot::kDefaultPriority);
    level.LevelEnded.connect(this, &LevelStarter::onLevelEnded, SigSlot::kDefaultPriority);
}

void LevelStarter::Stop()
{
    {
        const std::lock_guard lock(m_pendingLock);
        m_pendingClicks.clear();
        m_pendingHover.reset();
    }
    m_level.reset();
    m_description = nullptr;
    m_ownedDescription.reset();
}

void LevelStarter::Update(double elapsed)
{
    if (!m_level)
        return;
    std::vector<cml::vector2f> clicks;
    std::optional<cml::vector2f> hover;
    {
        const std::lock_guard lock(m_pendingLock);
        // Most steps bring no click: the list and its room stay, nothing is allocated.
        if (!m_pendingClicks.empty()) {
            clicks.swap(m_pendingClicks);
            m_pendingClicks.reserve(kMaxPendingClicks);
        }
        hover.swap(m_pendingHover);
    }
    // The level moves, marks and animates windows of the GUI (the board's, the dragon's
    // segments), which the GUI draws, on the render loop's worker with -THREADS: it plays under
    // the GUI's frame lock, as the GUI's own update does.
    std::optional<Engine::GUISystem::FrameLock> frame;
    if (m_boardWindow && m_boardWindow->GetGUISystem() != nullptr)
        frame.emplace(*m_boardWindow->GetGUISystem());
    const Stein* hovered = m_level->GetHovered();
    const Stein* selected = m_level->GetSelected();
    if (hover)
        m_level->OnHover(*hover);
    for (const cml::vector2f& click : clicks)
        m_level->OnClick(click);
    // The hover and selection marks are drawn from the tiles' flags: the board must be drawn
    // again to show them, also where the GUI keeps its last frame.
    if (m_level->GetHovered() != hovered || m_level->GetSelected() != selected)
        m_boardWindow->MarkGUIChanged();
    m_level->Update(elapsed);
}

int LevelStarter::onCursorStart(Engine::GUIWindow*, Engine::Cursor& cursor,
                                const Engine::CursorAction::Enumeration& action, Engine::GUICursorEventProcessed&)
{
    if (action != Engine::CursorAction::ACTION1)
        return 0;
    const cml::vector2f position = cursor.GetPosition();
    const std::lock_guard lock(m_pendingLock);
    if (m_pendingClicks.size() < kMaxPendingClicks)
        m_pendingClicks.push_back(position);
    return 0;
}

int LevelStarter::onCursorMove(Engine::GUIWindow*, Engine::Cursor&, const cml::vector2f& position,
                               Engine::GUICursorEventProcessed&)
{
    const std::lock_guard lock(m_pendingLock);
    m_pendingHover = position;
    return 0;
}

int LevelStarter::onPairRemoved(Stein*, Stein*)
{
    Play(L"MATCH");
    return 0;
}

int LevelStarter::onInvalidClick()
{
    Play(L"NO_MATCH");
    return 0;
}

int LevelStarter::onLevelEnded(const double& points, const bool& won, const std::uint32_t& tilesLeft)
{
    if (s_log.IsEnabled(Engine::LogSeverity::INFO, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::INFO, Engine::LogLevel::L0).Get()
            << L"Mahjongg::MahjonggGame::onLevelEnded points: " << points << L" won: " << (won ? L"1" : L"0")
            << L" tiles left: " << tilesLeft;
    return 0;
}

} // namespace Mahjongg
