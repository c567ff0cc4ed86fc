/*
 * Runs one tutorial strip at a time and keeps further requests in a queue, where the smaller
 * priority number goes first. Load fills the pools and registers strips, StartTutorial starts,
 * queues or refuses a request, and the end of a strip pulls the next request from the queue. A
 * display count beside the active strip switches the tutorial menu on and off, so that it stays on
 * from one strip to the next. Which strips were shown is held in the strips and copied to and from
 * the active profile.
 */
#include "mahjongg/tutorials/TutorialManager.h"

#include <algorithm>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/Utf16.h"
#include "engine/engine/resources/MyEngine.h"
#include "mahjongg/tutorials/IAction.h"
#include "mahjongg/tutorials/TutorialPage.h"
#include "mahjongg/tutorials/TutorialPoint.h"
#include "mahjongg/tutorials/TutorialPointTo.h"
#include "engine/engine/foundation/ValueText.h"
#include "misc/BaseMenuManager.h"
#include "misc/BaseProfil.h"
#include "misc/BaseProfilManager.h"
#include "misc/UnlockManager.h"

namespace Tutorial {

namespace {

// With constinit the source needs no run-time initialisation, so static constructors of other
// files can already log through it.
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
        // The counter belongs to the caller and runs on across the groups, so the limit holds for
        // the whole file and not for each pool.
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

// The parts of a line are put together only when the line is written: the queue runs often.
template <class... Parts>
void Write(Engine::LogSeverity::Enumeration severity, Engine::LogLevel::Enumeration level, const Parts&... parts)
{
    if (!s_log.IsEnabled(severity, level))
        return;
    Engine::Log line(s_log, severity, level);
    (line.Get() << ... << parts);
}

template <class... Parts>
void Debug(Engine::LogLevel::Enumeration level, const Parts&... parts)
{
    Write(Engine::LogSeverity::DBG, level, parts...);
}

template <class... Parts>
void Error(Engine::LogLevel::Enumeration level, const Parts&... parts)
{
    Write(Engine::LogSeverity::ERR, level, parts...);
}

// CheckAutoStart uses this to keep a strip that is still due from being queued again at each menu
// change.
bool SameRequest(const Misc::TutorialStartParams& a, const Misc::TutorialStartParams& b)
{
    return a.NAME == b.NAME && a.PRIORITY == b.PRIORITY && a.PAUSE_ACTUAL_TUTORIAL == b.PAUSE_ACTUAL_TUTORIAL &&
           a.OVERRIDE_SHOWN == b.OVERRIDE_SHOWN && a.OVERRIDE_CAN_SHOW == b.OVERRIDE_CAN_SHOW;
}

// An event name a tutorial file leaves empty matches no event: an event thrown without a name
// would otherwise step, stop and skip at once.
bool IsEvent(const std::wstring& name, const std::wstring& event)
{
    return !name.empty() && name == event;
}

const std::wstring kStart = L"Tutorial::TutorialManager::StartTutorial";

} // namespace

TutorialManager::TutorialManager(const std::wstring& canShowValueName, const std::wstring& shownListName,
                                 std::shared_ptr<Misc::UnlockManager> unlockManager, Engine::GUISystem* gui)
    : m_gui(gui)
    , m_unlockManager(std::move(unlockManager))
    , m_canShowValueName(canShowValueName)
    , m_shownListName(shownListName)
{
    if (m_unlockManager != nullptr)
        m_unlockManager->LockChanged.connect(this, &TutorialManager::onLockChanged, SigSlot::kDefaultPriority);
}

TutorialManager::~TutorialManager()
{
    // First, so that a profile manager released below, which saves on its way out, cannot
    // reach this half-destroyed manager through BeforeSave.
    Disconnect();
    // Has to run while the strips and the profile are still held, as it copies the shown marks
    // from one to the other.
    UpdateProfil();
    m_activeStrip.reset();
    m_profil.reset();
    m_menuManager.reset();
    m_profilManager.reset();
}

// The null checks let this run before managers were ever attached, which is the case on the first
// call of AttachManagers.
void TutorialManager::Disconnect()
{
    if (m_profilManager != nullptr) {
        m_profilManager->ActiveProfilChanged.disconnect(this);
        m_profilManager->BeforeSave.disconnect(this);
    }
    if (m_menuManager != nullptr) {
        m_menuManager->SignalMenuChanged.disconnect(this);
        m_menuManager->SignalMenuEvent.disconnect(this);
    }
    if (m_unlockManager != nullptr)
        m_unlockManager->LockChanged.disconnect(this);
}

const Engine::LogSource& TutorialManager::Log()
{
    return s_log;
}

Engine::GUISystem* TutorialManager::GetGUISystem() const
{
    // Without a GUI system from the constructor the engine is asked on each call, so nothing stale
    // is kept here.
    return m_gui != nullptr ? m_gui : Engine::MyEngine::Instance().GetGUISystem();
}

void TutorialManager::Load(const Engine::XML::Node& node)
{
    node.GetAttribute(m_autoStartOnMenuChange, L"AUTO_START_ON_MENU_CHANGE");
    node.GetAttribute(m_autoStartOnLockChange, L"AUTO_START_ON_LOCK_CHANGE");
    node.GetAttribute(m_tutorialMenu, L"TUTORIALMENU");
    node.GetAttribute(m_nextPageEvent, L"NEXTPAGE_EVENT");
    node.GetAttribute(m_prevPageEvent, L"PREVPAGE_EVENT");
    node.GetAttribute(m_stopEvent, L"STOP_TUTORIAL_EVENT");
    node.GetAttribute(m_stopAllEvent, L"STOP_ALL_TUTORIALS_EVENT");
    node.GetAttribute(m_skipEvent, L"SKIP_TUTORIAL_EVENT");
    node.GetAttribute(m_skipAllEvent, L"SKIP_ALL_TUTORIALS_EVENT");
    node.GetAttribute(m_canShowValueName, L"CANSHOWTUTS_VALUE");
    node.GetAttribute(m_shownListName, L"CANSHOWTUT_NODE");
    // Prefabs and strips share this count, which starts anew with each call. If the limit were 10,
    // a file with 8 prefabs could still bring 2 strips, and the third would end the loading.
    std::size_t made = 0;
    if (const Engine::XML::Node* prefabs = node.GetChild(L"PREFAB")) {
        // The groups are loaded from the smallest part to the largest, so an element under
        // construction finds the pools before its own already filled. An action can also name an
        // action that stands earlier in the same group as its prefab. Entries of an earlier Load
        // stay unless a new one has the same name.
        LoadPool(*prefabs, L"ACTIONS", L"ACTION", m_actionPool, made,
                 [this](const Engine::XML::Node& item) { return CreateAction(this, item); });
        LoadPool(*prefabs, L"POINTS", L"POINT", m_pointPool, made,
                 [this](const Engine::XML::Node& item) { return std::make_shared<TutorialPoint>(this, item); });
        LoadPool(*prefabs, L"POINT_TOS", L"POINT_TO", m_pointToPool, made,
                 [this](const Engine::XML::Node& item) { return std::make_shared<TutorialPointTo>(this, item); });
        LoadPool(*prefabs, L"PAGES", L"PAGE", m_pagePool, made,
                 [this](const Engine::XML::Node& item) { return std::make_shared<TutorialPage>(this, item); });
        LoadPool(*prefabs, L"STRIPS", L"STRIP", m_stripPool, made,
                 [this](const Engine::XML::Node& item) { return std::make_shared<TutorialStrip>(this, item); });
    }
    for (const Engine::XML::Node* strip : node.GetChildren(L"STRIP")) {
        if (made >= kMaxElementsPerLoad) {
            Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
                << "Tutorial::TutorialManager::Load" << L" more than " << kMaxElementsPerLoad
                << L" strips and prefabs in one file: the rest is left out";
            return;
        }
        ++made;
        // A strip that AddStrip refuses is left out without a message here, but has still used up
        // one of the allowed elements.
        AddStrip(std::make_shared<TutorialStrip>(this, *strip));
    }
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

std::shared_ptr<TutorialStrip> TutorialManager::GetStripPrefab(const std::wstring& name) const
{
    return Find(m_stripPool, name);
}

bool TutorialManager::AddStrip(const std::shared_ptr<TutorialStrip>& strip)
{
    if (!Add(strip))
        return false;
    // Each name or alias finds the first strip in name order that bears it.
    std::set<std::wstring> names;
    strip->CollectNames(names);
    for (const std::wstring& name : names) {
        auto& owner = m_stripByName[name];
        // Makes the owner independent of the order of loading. If strip B registers the alias X
        // first and strip A brings X too, A takes it over because it sorts before B; a later C
        // leaves it with A.
        if (owner == nullptr || Engine::Utf16Less()(strip->GetName(), owner->GetName()))
            owner = strip;
    }
    // The profile may have been read before this strip was loaded. Its name then waited in the
    // unmatched set, and the mark is made up for now. Only the strip's own name counts here, not
    // its aliases.
    if (m_unmatchedShownNames.erase(strip->GetName()) > 0)
        strip->MarkShown();
    return true;
}

std::shared_ptr<TutorialStrip> TutorialManager::FindStrip(const std::wstring& name) const
{
    if (const auto found = m_stripByName.find(name); found != m_stripByName.end())
        return found->second;
    // A strip registered past AddStrip.
    for (const std::shared_ptr<TutorialStrip>& strip : GetAll()) {
        if (strip->GetName() == name || strip->GetAliases().contains(name))
            return strip;
    }
    return nullptr;
}

std::wstring TutorialManager::GetActiveStripName() const
{
    return m_activeStrip != nullptr ? m_activeStrip->GetName() : std::wstring();
}

// ---- Starting, the queue and the active strip ----

int TutorialManager::StartTutorial(const Misc::TutorialStartParams& params)
{
    // A copy: the request may be an entry of the queue, which the calls below change.
    const Misc::TutorialStartParams request = params;
    // The result is 0 for an unknown name, 1 for a refused request, 2 for a queued one and 3 for a
    // strip that was started, even if it ended or failed at once. A paused strip that is handed to
    // ResumeTutorial also gives 0.
    const std::shared_ptr<TutorialStrip> strip = FindStrip(request.NAME);
    if (strip == nullptr) {
        Error(Engine::LogLevel::L2, kStart, L" ", request.NAME, L" does not exist!");
        startNextStripInQueue();
        return 0;
    }
    // A request with priority 0 takes the strip's own. From here on the resolved number is what
    // gets stored and compared.
    const std::int32_t priority = request.PRIORITY != 0 ? request.PRIORITY : strip->GetPriority();
    const bool displaces = request.PAUSE_ACTUAL_TUTORIAL || strip->PausesRunningStrips();
    // CanShowTutorials comes last because it may write a default into the profile; a request that
    // is already decided doesn't reach it.
    const bool allowed =
        (!strip->IsShown() || request.OVERRIDE_SHOWN) && (request.OVERRIDE_CAN_SHOW || CanShowTutorials());

    if (const std::shared_ptr<TutorialStrip> active = m_activeStrip) {
        // Tested before the displacing case too, since that also adds an entry to the queue, for
        // the strip it pushes out.
        if (m_queue.size() >= kMaxQueued) {
            Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
                << kStart << L" " << strip->GetName() << L" not queued: " << kMaxQueued << L" requests wait already";
            return 1;
        }
        // The comparison is strict, so a request with the same priority waits its turn. A request
        // for the active strip itself doesn't displace it but is queued.
        if (displaces && priority < m_activeParams.PRIORITY && allowed && strip != active) {
            active->Pause();
            Misc::TutorialStartParams displaced = m_activeParams;
            // The displaced strip inherits the number of the request that pushed it out. If a
            // strip with 5 is displaced by a request with 2, it waits with 2 and so comes back
            // before an entry with 3 that was queued earlier.
            displaced.PRIORITY = priority;
            m_queue.push_back(displaced);
            Debug(Engine::LogLevel::L1, kStart, L"Actual Strip paused and queued !", active->GetName());
            // The active strip must be gone before the nested call, which would otherwise queue
            // the request. The count is lowered only after that call: it goes from 1 to 2 and back
            // to 1, so the tutorial menu doesn't flicker off between the strips.
            const bool counted = DropActiveStrip();
            const int result = StartTutorial(request);
            if (counted)
                ChangeDisplayCount(false);
            return result;
        }
        // Queued even if it isn't allowed at the moment. The test is made again when the entry
        // leaves the queue, as the shown mark or the profile may have changed by then.
        Misc::TutorialStartParams queued = request;
        queued.PRIORITY = priority;
        m_queue.push_back(queued);
        Debug(Engine::LogLevel::L2, kStart, L" queued ", strip->GetName());
        return 2;
    }

    // A refused request passes the turn on, so that it can't hold up those waiting behind it.
    if (!allowed) {
        Debug(Engine::LogLevel::L2, kStart, L" ", strip->GetName(), L" allready shown!");
        startNextStripInQueue();
        return 1;
    }

    // Set before the strip starts, so that CanShowStrip already finds the request's override if it
    // is asked during the start.
    m_activeStrip = strip;
    m_activeCounted = false;
    m_activeParams = request;
    m_activeParams.PRIORITY = priority;
    // A strip that was displaced or paused earlier comes back through here and goes on without a
    // second StripStarted.
    if (strip->GetState() == TutorialStrip::PAUSED) {
        ResumeTutorial();
        return 0;
    }
    const int result = strip->Start();
    // The names gather over all strips of one display and go out with DisplayedStrips when the
    // count returns to zero.
    strip->CollectNames(m_displayedNames);
    Debug(Engine::LogLevel::L2, kStart, L" ", strip->GetName(), L" started!");
    StripStarted.emit(strip->GetName());
    if (strip->GetState() == TutorialStrip::RUNNING) {
        m_activeCounted = true;
        ChangeDisplayCount(true);
        return 3;
    }
    // A strip that ends right at its start counts as shown. One that fails to start gets no mark,
    // so a later request can try it again.
    if (result == TutorialStrip::kEnded) {
        Debug(Engine::LogLevel::L2, kStart, L" ", strip->GetName(), L" finished!");
        strip->MarkShown();
    } else {
        Error(Engine::LogLevel::L2, kStart, L" Error starting: ", strip->GetName());
    }
    // A slot of StripStarted may have stopped this strip and let another one in, which must not be
    // dropped here.
    if (m_activeStrip == strip)
        DropActiveStrip();
    StripEnded.emit(strip->GetName());
    startNextStripInQueue();
    return 3;
}

// Foretells StartTutorial's answer without starting, queueing or writing anything: 0 unknown, 1
// refused, 2 would wait, 3 would start. The limit of the queue isn't taken into account. The rules
// for priority and displacing are repeated here, so a change to one method must be made in the
// other.
int TutorialManager::CheckStartTutorial(const Misc::TutorialStartParams& params) const
{
    const std::shared_ptr<TutorialStrip> strip = FindStrip(params.NAME);
    if (strip == nullptr)
        return 0;
    const std::int32_t priority = params.PRIORITY != 0 ? params.PRIORITY : strip->GetPriority();
    const bool displaces = params.PAUSE_ACTUAL_TUTORIAL || strip->PausesRunningStrips();
    // Asks the profile without giving it a missing value, as StartTutorial would.
    bool canShow = false;
    if (m_profil != nullptr) {
        // A profile without the value allows tutorials, the same answer CanShowTutorials gives
        // when it fills in the default.
        canShow = true;
        if (m_profil->GetVariables().contains(m_canShowValueName))
            Engine::XML::FromText(m_profil->GetVariable(m_canShowValueName), canShow);
    }
    const bool allowed = (!strip->IsShown() || params.OVERRIDE_SHOWN) && (params.OVERRIDE_CAN_SHOW || canShow);
    if (m_activeStrip == nullptr)
        return allowed ? 3 : 1;
    return displaces && priority < m_activeParams.PRIORITY && allowed && strip != m_activeStrip ? 3 : 2;
}

void TutorialManager::startNextStripInQueue()
{
    Debug(Engine::LogLevel::L3, L"Tutorial::TutorialManager::startNextStripInQueue");
    if (m_queue.empty())
        return;
    // Sorted only when an entry is needed. The stable sort keeps requests of equal priority in the
    // order they arrived.
    std::stable_sort(m_queue.begin(), m_queue.end(),
                     [](const auto& a, const auto& b) { return a.PRIORITY < b.PRIORITY; });
    // Copied and erased before the start, because StartTutorial may add to the queue or come back
    // here for the next entry. Each round takes one entry off, so refused requests run through
    // until one starts or none is left.
    const Misc::TutorialStartParams next = m_queue.front();
    m_queue.erase(m_queue.begin());
    StartTutorial(next);
}

// Leaves the display count alone and tells the caller whether the strip was part of it. The caller
// then lowers the count once a successor has had its chance to raise it.
bool TutorialManager::DropActiveStrip()
{
    const bool counted = m_activeCounted;
    m_activeStrip.reset();
    m_activeCounted = false;
    return counted;
}

void TutorialManager::EndActiveStrip()
{
    // Needs an active strip; callers come here after a call on it returned kEnded. This local
    // reference keeps the strip alive for the signals after the member is reset.
    const std::shared_ptr<TutorialStrip> strip = m_activeStrip;
    strip->MarkShown();
    const bool counted = DropActiveStrip();
    Debug(Engine::LogLevel::L3, L" ", strip->GetName(), L" Ended!");
    // The slots already see no active strip and may start one themselves. The entry taken from the
    // queue below then goes back into it, unless it may displace that strip.
    StripEnded.emit(strip->GetName());
    StripFinished.emit(strip->GetName());
    startNextStripInQueue();
    // After the next strip counted up, so the tutorial menu stays on across the hand-over.
    if (counted)
        ChangeDisplayCount(false);
}

// Ends the active strip early. It isn't marked as shown here, so it can be started again, and
// listeners get StripEnded but not StripFinished. Skipping relies on this and sets the mark itself
// beforehand.
void TutorialManager::StopTutorial(const bool& clearQueue)
{
    const std::shared_ptr<TutorialStrip> strip = m_activeStrip;
    if (strip == nullptr)
        return;
    if (strip->GetState() != TutorialStrip::IDLE) {
        strip->ResetPages();
        strip->SetIdle();
        // Stopping still applies the unlock change meant for a shown strip, so that whatever
        // depends on it doesn't stay locked.
        strip->ApplyUnlockChange(strip->GetUnlockOnShown());
    }
    const bool counted = DropActiveStrip();
    // Must come before the next start, or one more waiting strip would appear after a request to
    // stop them all.
    if (clearQueue)
        m_queue.clear();
    StripEnded.emit(strip->GetName());
    startNextStripInQueue();
    if (counted)
        ChangeDisplayCount(false);
}

// A paused strip stays the active one: new requests queue up behind it and the queue doesn't move
// on until it is resumed, stopped or displaced. Only its part in the display count is given back,
// which can switch the tutorial menu off.
bool TutorialManager::PauseTutorial()
{
    Debug(Engine::LogLevel::L3, L"Tutorial::TutorialManager::PauseTutorial");
    if (const std::shared_ptr<TutorialStrip> strip = m_activeStrip) {
        if (strip->Pause() == TutorialStrip::PAUSED) {
            Debug(Engine::LogLevel::L3, L" ", strip->GetName(), L" Paused!");
            StripPaused.emit(strip->GetName());
            if (m_activeStrip == strip && m_activeCounted) {
                // The flag is cleared first because the count's signals can lead back into this
                // class, where the same strip would otherwise be counted down twice.
                m_activeCounted = false;
                ChangeDisplayCount(false);
            }
            return true;
        }
    }
    Error(Engine::LogLevel::L3, L"Tutorial::TutorialManager::PauseTutorial Could not Pause!");
    return false;
}

bool TutorialManager::ResumeTutorial()
{
    Debug(Engine::LogLevel::L3, L"Tutorial::TutorialManager::ResumeTutorial");
    if (const std::shared_ptr<TutorialStrip> strip = m_activeStrip) {
        const int result = strip->Resume();
        if (strip->GetState() == TutorialStrip::RUNNING) {
            // Resuming a strip that is already running and counted must not raise the count again,
            // as only one decrease would follow.
            if (!m_activeCounted) {
                m_activeCounted = true;
                ChangeDisplayCount(true);
            }
            Debug(Engine::LogLevel::L3, L" ", strip->GetName(), L" Resumed!");
            StripResumed.emit(strip->GetName());
            return true;
        }
        // There may be nothing left to show on resuming. The strip then ends like one that was
        // paged through, and the call counts as a success.
        if (result == TutorialStrip::kEnded) {
            EndActiveStrip();
            return true;
        }
    }
    Error(Engine::LogLevel::L3, L"Tutorial::TutorialManager::ResumeTutorial Could not Resume!");
    return false;
}

// True when another page is showing and also when the step ended the strip. In the second case the
// strip is marked as shown and the queue moves on before this returns.
bool TutorialManager::nextPage()
{
    Debug(Engine::LogLevel::L3, L"Tutorial::TutorialManager::nextPage");
    if (const std::shared_ptr<TutorialStrip> strip = m_activeStrip) {
        const int result = strip->NextPage();
        if (result == TutorialStrip::RUNNING) {
            Debug(Engine::LogLevel::L3, L" ", strip->GetName(), L" NextPage!");
            return true;
        }
        if (result == TutorialStrip::kEnded) {
            EndActiveStrip();
            return true;
        }
    }
    Error(Engine::LogLevel::L3, L"Tutorial::TutorialManager::nextPage Error Nextpage!");
    return false;
}

// Mirrors nextPage. Stepping back can end the strip as well, with the same mark and the same
// hand-over to the queue.
bool TutorialManager::prevPage()
{
    Debug(Engine::LogLevel::L3, L"Tutorial::TutorialManager::prevPage");
    if (const std::shared_ptr<TutorialStrip> strip = m_activeStrip) {
        const int result = strip->PrevPage();
        if (result == TutorialStrip::RUNNING) {
            Debug(Engine::LogLevel::L3, L" ", strip->GetName(), L" PrevPage!");
            return true;
        }
        if (result == TutorialStrip::kEnded) {
            EndActiveStrip();
            return true;
        }
    }
    Error(Engine::LogLevel::L3, L"Tutorial::TutorialManager::prevPage Error PrevPage!");
    return false;
}

// The polite form of nextPage for general requests: a page on show can forbid the step through its
// canOverride flag. The page's own events call nextPage directly and so get past this.
bool TutorialManager::RequestNextPage()
{
    if (m_activeStrip == nullptr)
        return false;
    const std::shared_ptr<TutorialPage>& page = m_activeStrip->GetCurrentPage();
    // Without a running strip and a page on show there is nothing to protect, and nextPage decides
    // by the strip's state.
    if (m_activeStrip->GetState() == TutorialStrip::RUNNING && page != nullptr && page->IsShown() &&
        !page->GetNextPage().canOverride)
        return false;
    return nextPage();
}

bool TutorialManager::RequestPrevPage()
{
    if (m_activeStrip == nullptr)
        return false;
    const std::shared_ptr<TutorialPage>& page = m_activeStrip->GetCurrentPage();
    if (m_activeStrip->GetState() == TutorialStrip::RUNNING && page != nullptr && page->IsShown() &&
        !page->GetPrevPage().canOverride)
        return false;
    return prevPage();
}

// The override belongs to the request that started the active strip. Other strips go by the
// profile, even while that request is active.
bool TutorialManager::CanShowStrip(const TutorialStrip& strip)
{
    if (&strip == m_activeStrip.get() && m_activeParams.OVERRIDE_CAN_SHOW)
        return true;
    return CanShowTutorials();
}

void TutorialManager::Update(const float& step)
{
    if (m_activeStrip == nullptr)
        return;
    // Held by a shared pointer of its own, so the page outlives its update even if that ends the
    // strip. The strip's state isn't checked here, so the current page of a paused strip gets its
    // time too.
    if (const std::shared_ptr<TutorialPage> page = m_activeStrip->GetCurrentPage())
        page->Update(&step);
}

void TutorialManager::ChangeDisplayCount(bool up)
{
    const std::int32_t before = m_displayCount;
    m_displayCount += up ? 1 : -1;
    // Only the step from zero to one switches the menu on, and only the step back to zero switches
    // it off. Changes between higher counts, as in a hand-over from one strip to the next, pass
    // without menu calls or signals.
    if (before <= 0 && m_displayCount > 0) {
        if (const std::shared_ptr<Misc::BaseMenuManager> menus = m_menuManager) {
            menus->SetActiveMenu(m_tutorialMenu, -1.0);
            menus->ActivateMenu(m_tutorialMenu, -1.0);
        }
        DisplayStarted.emit();
    } else if (before > 0 && m_displayCount <= 0) {
        if (const std::shared_ptr<Misc::BaseMenuManager> menus = m_menuManager) {
            menus->DeactivateMenu(m_tutorialMenu, -1.0);
            // If another menu has become active in the meantime, it is left alone. Going back is
            // only right while the tutorial menu is still on top.
            if (menus->GetActiveMenuName() == m_tutorialMenu)
                menus->UndoLastActiveMenu(-1, {m_tutorialMenu}, -1.0);
        }
        DisplayEnded.emit();
        DisplayedStrips.emit(m_displayedNames);
        m_displayedNames.clear();
    }
}

// ---- Triggers ----

void TutorialManager::AttachManagers(std::shared_ptr<Misc::BaseMenuManager> menus,
                                     std::shared_ptr<Misc::BaseProfilManager> profiles)
{
    // Must come before the members are replaced, or the previous menu and profile managers would
    // keep their connections to this object.
    Disconnect();
    m_menuManager = std::move(menus);
    m_profilManager = std::move(profiles);
    m_currentMenu = m_menuManager != nullptr ? m_menuManager->GetActiveMenuName() : std::wstring();
    // Also writes the shown marks into the profile held so far before it reads those of the new
    // one.
    SetProfil(m_profilManager != nullptr ? m_profilManager->GetActiveProfil() : nullptr);
    if (m_profilManager != nullptr) {
        m_profilManager->ActiveProfilChanged.connect(this, &TutorialManager::onActiveProfilChanged,
                                                     SigSlot::kDefaultPriority);
        m_profilManager->BeforeSave.connect(this, &TutorialManager::onProfilesSaving, SigSlot::kDefaultPriority);
    }
    if (m_menuManager != nullptr) {
        m_menuManager->SignalMenuChanged.connect(this, &TutorialManager::onMenuChanged, SigSlot::kDefaultPriority);
        m_menuManager->SignalMenuEvent.connect(this, &TutorialManager::onMenuEvent, SigSlot::kDefaultPriority);
    }
    if (m_autoStartOnMenuChange) {
        Misc::TutorialStartParams params;
        // Here the active menu's name itself serves as the strip's name. CheckAutoStart instead
        // goes by the menus each strip lists.
        params.NAME = m_menuManager != nullptr ? m_menuManager->GetActiveMenuName() : std::wstring();
        StartTutorial(params);
    }
}

int TutorialManager::onMenuChanged(const std::wstring& newMenu, const std::wstring&)
{
    // The manager switches to the tutorial menu itself. Remembering that would hide the menu the
    // player came from, and strips meant for it would no longer be due.
    if (newMenu != m_tutorialMenu)
        m_currentMenu = newMenu;
    if (m_autoStartOnMenuChange)
        CheckAutoStart();
    return 0;
}

int TutorialManager::onLockChanged(Misc::Unlock&, const bool&)
{
    if (m_autoStartOnLockChange)
        CheckAutoStart();
    return 0;
}

// Without an unlock manager the needed unlocks count as met. Whether the profile allows tutorials
// isn't asked here but left to StartTutorial.
bool TutorialManager::IsDue(const TutorialStrip& strip) const
{
    return !strip.IsShown() && strip.GetShowInMenus().contains(m_currentMenu) &&
           (m_unlockManager == nullptr || m_unlockManager->CheckCondition(strip.GetNeededUnlocks()));
}

void TutorialManager::CheckAutoStart()
{
    // Collected first and started afterwards, since a start emits signals whose slots could change
    // the collection being walked through.
    std::vector<Misc::TutorialStartParams> due;
    for (const std::shared_ptr<TutorialStrip>& strip : GetAll()) {
        if (IsDue(*strip))
            due.push_back(strip->GetDefaultStartParams());
    }
    // The smallest number is tried first and so gets the free place; the others then meet an
    // active strip and wait.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.PRIORITY < b.PRIORITY; });
    for (const Misc::TutorialStartParams& params : due) {
        const bool waiting = std::any_of(m_queue.begin(), m_queue.end(),
                                         [&](const Misc::TutorialStartParams& entry) { return SameRequest(entry, params); });
        if (!waiting)
            StartTutorial(params);
    }
}

int TutorialManager::onMenuEvent(const std::wstring& event)
{
    if (event.empty())
        return 0;
    const auto activePage = [this]() -> std::shared_ptr<TutorialPage> {
        if (m_activeStrip == nullptr || m_activeStrip->GetState() != TutorialStrip::RUNNING)
            return nullptr;
        return m_activeStrip->GetCurrentPage();
    };
    // The manager's own event has precedence and respects the page's canOverride. Only if it
    // doesn't match is the current page of a running strip asked for events of its own, and those
    // step without that check.
    if (IsEvent(m_nextPageEvent, event)) {
        RequestNextPage();
    } else if (const std::shared_ptr<TutorialPage> page = activePage(); page != nullptr && page->IsNextPageEvent(event)) {
        nextPage();
    }
    if (IsEvent(m_prevPageEvent, event)) {
        // The page is fetched again, because the step forward above may have changed it or ended
        // the strip.
        RequestPrevPage();
    } else if (const std::shared_ptr<TutorialPage> page = activePage(); page != nullptr && page->IsPrevPageEvent(event)) {
        prevPage();
    }
    if (IsEvent(m_stopEvent, event))
        StopTutorial(false);
    if (IsEvent(m_stopAllEvent, event))
        StopTutorial(true);
    const auto skip = [](TutorialStrip& strip) {
        // The mark has to be set before StopTutorial, which lets go of the active strip and, when
        // everything is skipped, empties the queue the other names are read from.
        strip.MarkShown();
        Debug(Engine::LogLevel::L3, L" ", strip.GetName(), L" skipped!");
    };
    if (IsEvent(m_skipEvent, event)) {
        if (m_activeStrip != nullptr)
            skip(*m_activeStrip);
        StopTutorial(false);
    }
    if (IsEvent(m_skipAllEvent, event)) {
        if (m_activeStrip != nullptr)
            skip(*m_activeStrip);
        // Walks over a copy, so the loop holds even if marking a strip leads to calls that change
        // the queue.
        for (const Misc::TutorialStartParams& entry : std::vector<Misc::TutorialStartParams>(m_queue)) {
            if (const std::shared_ptr<TutorialStrip> strip = FindStrip(entry.NAME))
                skip(*strip);
        }
        StopTutorial(true);
    }
    return 0;
}

// ---- Per-profile state ----

bool TutorialManager::CanShowTutorials()
{
    const std::shared_ptr<Misc::BaseProfil> profil = m_profil;
    // Without a profile there is nowhere to keep what was shown, so only a request with
    // OVERRIDE_CAN_SHOW gets through.
    if (profil == nullptr)
        return false;
    if (profil->GetVariables().contains(m_canShowValueName)) {
        bool canShow = false;
        Engine::XML::FromText(profil->GetVariable(m_canShowValueName), canShow);
        return canShow;
    }
    // The first question on a new profile settles the value as true, so from then on the variable
    // exists and can be switched off.
    profil->SetVariable(m_canShowValueName, Engine::XML::ToText(true));
    return true;
}

void TutorialManager::SetProfil(std::shared_ptr<Misc::BaseProfil> profil)
{
    // Must be first: the loop below wipes the marks, and those made since the last update would be
    // lost to the old profile.
    UpdateProfil();
    m_profil = std::move(profil);
    for (const std::shared_ptr<TutorialStrip>& strip : GetAll()) {
        strip->SetShown(false);
        // Resumed later, it goes on with its first page.
        if (strip->GetState() == TutorialStrip::PAUSED)
            strip->ResetPages();
    }
    m_unmatchedShownNames.clear();
    if (m_profil == nullptr)
        return;
    Debug(Engine::LogLevel::L3, L"Tutorial::TutorialManager::SetProfil ", m_profil->GetName());
    const Engine::XML::Node* list = m_profil->GetVariableNode().GetChild(m_shownListName);
    if (list == nullptr)
        return;
    std::vector<std::wstring> names;
    list->ForEachProperty(names);
    for (const std::wstring& name : names) {
        // Names without a strip are kept for two uses: AddStrip marks the strip if it is loaded
        // later, and UpdateProfil writes them back.
        if (const std::shared_ptr<TutorialStrip> strip = Get(name))
            strip->MarkShown();
        else
            m_unmatchedShownNames.insert(name);
    }
}

void TutorialManager::UpdateProfil()
{
    Debug(Engine::LogLevel::L3, L"Tutorial::TutorialManager::UpdateProfil");
    const std::shared_ptr<Misc::BaseProfil> profil = m_profil;
    if (profil == nullptr)
        return;
    // Rebuilt in full from the strips and the unmatched names. If the profile listed A and B and
    // only A is loaded, A comes from its strip and B from the set, so both stay in the list.
    Engine::XML::Node list(m_shownListName);
    for (const std::shared_ptr<TutorialStrip>& strip : GetAll()) {
        if (strip->IsShown())
            list.GetProperties().emplace_back(strip->GetName());
    }
    for (const std::wstring& name : m_unmatchedShownNames)
        list.GetProperties().emplace_back(name);
    profil->SetVariableNode(list);
}

int TutorialManager::onActiveProfilChanged(std::shared_ptr<Misc::BaseProfil> newProfil, std::shared_ptr<Misc::BaseProfil>)
{
    Debug(Engine::LogLevel::L3, L"Tutorial::TutorialManager::onActiveProfilChanged");
    // The previous profile needn't be passed on, as SetProfil still holds it and updates it first.
    SetProfil(std::move(newProfil));
    return 0;
}

int TutorialManager::onProfilesSaving()
{
    // New marks live only in the strips until this point, so without it a save would store an
    // outdated list.
    UpdateProfil();
    return 0;
}

void TutorialManager::ResetTutorials()
{
    for (const std::shared_ptr<TutorialStrip>& strip : GetAll()) {
        strip->SetShown(false);
        // Takes effect for each strip, shown or not. The active strip and the queue are left as
        // they are.
        strip->ApplyUnlockChange(strip->GetUnlockOnReset());
    }
    m_unmatchedShownNames.clear();
    // Writes the emptied list at once instead of waiting for the next save or change of profile.
    UpdateProfil();
}

void TutorialManager::SetStripShowable(const std::wstring& name, const bool& showable)
{
    if (const std::shared_ptr<TutorialStrip> strip = FindStrip(name)) {
        strip->SetShown(!showable);
        return;
    }
    // An unknown name is only noted. AddStrip applies the note when a strip of that name arrives,
    // and until then it is written to the profile with the others.
    if (showable)
        m_unmatchedShownNames.erase(name);
    else
        m_unmatchedShownNames.insert(name);
}

bool TutorialManager::IsStripDue(const std::wstring& name)
{
    if (const std::shared_ptr<TutorialStrip> strip = FindStrip(name))
        return IsDue(*strip);
    // For a name without a strip, menus and unlocks can't be checked, so it is due unless it was
    // noted as shown.
    return !m_unmatchedShownNames.contains(name);
}

} // namespace Tutorial
