#include "mahjongg/tutorials/TutorialManager.h"

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tutorials/IAction.h"
#include "mahjongg/tutorials/TutorialPage.h"
#include "mahjongg/tutorials/TutorialPoint.h"
#include "mahjongg/tutorials/TutorialPointTo.h"
#include "misc/UnlockManager.h"

namespace Tutorial {

namespace {

constinit Engine::LogSource s_log(L"Tutorial", L"TUTORIAL");

// Every readable child `item` of the first child `group` made into an element and stored under
// its name, a later one replacing an earlier one.
template <class Element, class Make>
void LoadPool(const Engine::XML::Node& prefabs, const wchar_t* group, const wchar_t* item,
              std::map<std::wstring, std::shared_ptr<Element>>& pool, std::size_t& made, Make&& make)
{
    const Engine::XML::Node* list = prefabs.GetChild(group);
    if (list == nullptr)
        return;
    for (const Engine::XML::Node* node : list->GetChildren(item)) {
        if (made >= TutorialManager::kMaxElementsPerLoad) {
            Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
                << "Tutorial::TutorialManager::Load" << L" more than " << TutorialManager::kMaxElementsPerLoad
                << L" prefabs in one file: the rest is left out";
            return;
        }
        ++made;
        std::shared_ptr<Element> element = make(*node);
        const std::wstring name = element->GetName();
        pool[name] = std::move(element);
    }
}

} // namespace

TutorialManager::TutorialManager(const std::wstring& canShowValueName, const std::wstring& shownListName,
                                 std::shared_ptr<Misc::UnlockManager> unlockManager, Engine::GUISystem* gui)
    : m_gui(gui)
    , m_unlockManager(std::move(unlockManager))
    , m_canShowValueName(canShowValueName)
    , m_shownListName(shownListName)
{
}

TutorialManager::~TutorialManager()
{
    disconnect_all();
}

const Engine::LogSource& TutorialManager::Log()
{
    return s_log;
}

Engine::GUISystem* TutorialManager::GetGUISystem() const
{
    return m_gui != nullptr ? m_gui : Engine::MyEngine::Instance().GetGUISystem();
}

void TutorialManager::Load(const Engine::XML::Node& node)
{
    const Engine::XML::Node* prefabs = node.GetChild(L"PREFAB");
    if (prefabs == nullptr)
        return;
    std::size_t made = 0;
    LoadPool(*prefabs, L"ACTIONS", L"ACTION", m_actionPool, made,
             [this](const Engine::XML::Node& item) { return CreateAction(this, item); });
    LoadPool(*prefabs, L"POINTS", L"POINT", m_pointPool, made,
             [this](const Engine::XML::Node& item) { return std::make_shared<TutorialPoint>(this, item); });
    LoadPool(*prefabs, L"POINT_TOS", L"POINT_TO", m_pointToPool, made,
             [this](const Engine::XML::Node& item) { return std::make_shared<TutorialPointTo>(this, item); });
    LoadPool(*prefabs, L"PAGES", L"PAGE", m_pagePool, made,
             [this](const Engine::XML::Node& item) { return std::make_shared<TutorialPage>(this, item); });
}

template <class Element>
static std::shared_ptr<Element> Find(const std::map<std::wstring, std::shared_ptr<Element>>& pool,
                                     const std::wstring& name)
{
    const auto found = pool.find(name);
    return found == pool.end() ? nullptr : found->second;
}

std::shared_ptr<TutorialPage> TutorialManager::GetPagePrefab(const std::wstring& name) const
{
    return Find(m_pagePool, name);
}

std::shared_ptr<TutorialPoint> TutorialManager::GetPointPrefab(const std::wstring& name) const
{
    return Find(m_pointPool, name);
}

std::shared_ptr<TutorialPointTo> TutorialManager::GetPointToPrefab(const std::wstring& name) const
{
    return Find(m_pointToPool, name);
}

std::shared_ptr<IAction> TutorialManager::GetActionPrefab(const std::wstring& name) const
{
    return Find(m_actionPool, name);
}

bool TutorialManager::nextPage()
{
    Engine::Log(s_log, Engine::LogSeverity::DBG, Engine::LogLevel::L3).Get() << "Tutorial::TutorialManager::nextPage";
    Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L3).Get()
        << "Tutorial::TutorialManager::nextPage" << " Error Nextpage!";
    return false;
}

bool TutorialManager::prevPage()
{
    Engine::Log(s_log, Engine::LogSeverity::DBG, Engine::LogLevel::L3).Get() << "Tutorial::TutorialManager::prevPage";
    Engine::Log(s_log, Engine::LogSeverity::ERR, Engine::LogLevel::L3).Get()
        << "Tutorial::TutorialManager::prevPage" << " Error PrevPage!";
    return false;
}

} // namespace Tutorial
