/*
 * Reads a tutorial page from its XML node, copies it from prefabs, puts it on screen and takes it
 * off again. Show goes straight to ShowNow or starts a countdown that Update finishes; ShowNow
 * sets the text, collects content arrows, starts the show actions, connects to the windows and
 * lays the page out, and Hide drops those connections. Clicks pass through TurnPage to the
 * manager, which turns the page. Arrow and parent changes merely mark a relayout that Update
 * carries out later, so a shown page depends on Update being called. m_shown gates page events,
 * redraw requests and both countdowns.
 */
#include "mahjongg/tutorials/TutorialPage.h"

#include <cmath>

#include "engine/engine/animation/Animation2D.h"
#include "engine/engine/animation/AnimationManager.h"
#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/gui/AnimGoalRequest.h"
#include "engine/engine/gui/GUIWindow.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FormatArgument.h"
#include "engine/engine/text/LanguageManager.h"
#include "engine/engine/text/LanguageText.h"
#include "engine/engine/text/TextManager.h"
#include "mahjongg/tutorials/CheckMode.h"
#include "mahjongg/tutorials/IAction.h"
#include "mahjongg/tutorials/TutorialManager.h"
#include "mahjongg/tutorials/TutorialPointTo.h"
#include "mahjongg/tutorials/internal/TutorialNodes.h"

namespace Tutorial {

namespace {

// Relayouts asked for by moving goals come at most this often.
constexpr float kRelayoutInterval = 0.2f;

// Appends to what the list already holds, so actions copied from a prefab stay in front and count
// toward kMaxListEntries. Entries past that limit are dropped without a message.
void ReadActions(TutorialManager* manager, const Engine::XML::Node& node, const wchar_t* key,
                 TutorialPage::ActionList& actions)
{
    const Engine::XML::Node* list = node.GetChild(key);
    if (list == nullptr)
        return;
    for (const Engine::XML::Node* action : list->GetChildren(L"ACTION")) {
        if (actions.size() >= Internal::kMaxListEntries)
            return;
        actions.push_back(CreateAction(manager, *action));
    }
}

// Read calls this twice, for the POINT_TOS node and then for the page node itself. Both calls
// append to the same list and share its limit with the arrows copied from a prefab.
void ReadArrows(TutorialManager* manager, const Engine::XML::Node& node, TutorialPage::PointToList& arrows)
{
    for (const Engine::XML::Node* arrow : node.GetChildren(L"POINT_TO")) {
        if (arrows.size() >= Internal::kMaxListEntries)
            return;
        arrows.push_back(std::make_shared<TutorialPointTo>(manager, *arrow));
    }
}

// A value whose numbers are fine one by one but make no finite setting: the default stays.
void WarnNotFinite(const wchar_t* key, const std::wstring& text)
{
    Engine::Log(TutorialManager::Log(), Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get()
        << "Tutorial::TutorialPage::TutorialPage " << key << L"=\"" << text << L"\" is not a finite value: default kept";
}

// The first of the two keys that is there.
bool GetEither(const Engine::XML::Node& node, std::wstring& value, const wchar_t* first, const wchar_t* second)
{
    return node.GetAttribute(value, first) || node.GetAttribute(value, second);
}

// A missing DRAW_ON_TYPE leaves the step as it was, be it the default or the value copied from a
// prefab.
void ReadStep(const Engine::XML::Node& node, std::int32_t& step)
{
    std::wstring name;
    if (node.GetAttribute(name, L"DRAW_ON_TYPE"))
        step = Engine::GUIDrawStep::FromString(name);
}

} // namespace

// ---- Text parts ----

TutorialPage::TextPart TutorialPage::TextPart::Read(const Engine::XML::Node& node, int depth)
{
    TextPart part;
    node.GetAttribute(part.textId, L"TEXT_ID");
    node.GetAttribute(part.text, L"TEXT");
    // At the depth limit a part keeps its own text and its children are ignored, which bounds the
    // recursion both here and in Compose.
    if (depth >= kMaxTextDepth)
        return part;
    // TEXT children are taken before TEXT_PART children whatever their order in the node: a
    // TEXT_PART "a" followed by a TEXT "b" gives the parts b, a. This order decides which argument
    // a part becomes in Compose.
    for (const wchar_t* key : {L"TEXT", L"TEXT_PART"}) {
        for (const Engine::XML::Node* child : node.GetChildren(key)) {
            // Only the first five are ever placed.
            if (part.parts.size() >= kMaxTextArguments)
                return part;
            part.parts.push_back(Read(*child, depth + 1));
        }
    }
    return part;
}

// Works from the innermost parts outward. Without parts the result is the base text; with parts
// and an empty base they are joined without a separator, so "3" and "5" give "35"; otherwise the
// parts become the arguments of the base.
std::wstring TutorialPage::TextPart::Compose() const
{
    std::wstring base = text;
    // The id wins over the literal text. It is looked up anew on each call, which is what lets
    // onLanguageChanged refresh the page by composing again.
    if (!textId.empty())
        base = Engine::MyEngine::Instance().GetTextManager()->GetText(textId)->GetCurrentText();
    if (parts.empty())
        return base;
    std::vector<std::wstring> composed;
    const std::size_t used = std::min(parts.size(), kMaxTextArguments);
    composed.reserve(used);
    for (std::size_t i = 0; i < used; ++i)
        composed.push_back(parts[i].Compose());
    if (base.empty()) {
        std::wstring joined;
        for (const std::wstring& piece : composed)
            joined += piece;
        return joined;
    }
    std::vector<Engine::FormatArgument> arguments(composed.begin(), composed.end());
    return Engine::LanguageText::FormatText(textId.empty() ? base : textId, base, arguments);
}

// ---- Reading and copying ----

TutorialPage::TutorialPage(TutorialManager* manager, const Engine::XML::Node& node)
    : Engine::NamedObject(node)
    , m_manager(manager)
{
    Read(node);
}

// The slots base starts fresh, so the other page's connections are not carried over. The
// assignment then fills the members and makes this page's own language connection when there are
// text parts.
TutorialPage::TutorialPage(const TutorialPage& other)
    : Engine::NamedObject(other)
    , SigSlot::has_slots()
    , m_manager(other.m_manager)
{
    *this = other;
}

TutorialPage::~TutorialPage()
{
    // The windows' signals may be emitted on the render thread while the page goes.
    disconnect_all();
}

std::unique_ptr<Engine::Object> TutorialPage::Clone() const
{
    return std::make_unique<TutorialPage>(*this);
}

// The name and the manager are not assigned, so Read can copy a prefab into a page without
// renaming it. Window connections, the listened parent and a pending relayout are not taken over
// either. Arrows, actions and the darkening animation are cloned so that two pages do not share
// running state. The text parts are shared, which works because Read puts a new object in place
// instead of changing the old one.
TutorialPage& TutorialPage::operator=(const TutorialPage& other)
{
    // Without this check, assigning a page to itself would clear the arrow and action lists below
    // before they are copied.
    if (&other == this)
        return *this;
    m_textWindow = other.m_textWindow;
    m_tutorialWindow = other.m_tutorialWindow;
    m_textId = other.m_textId;
    m_textParts = other.m_textParts;
    if (m_textParts != nullptr)
        ConnectLanguage();
    m_extraSizeRelative = other.m_extraSizeRelative;
    m_extraSizeAbsolute = other.m_extraSizeAbsolute;
    m_minSizeRelative = other.m_minSizeRelative;
    m_sizeRatio = other.m_sizeRatio;
    m_sizeOptions = other.m_sizeOptions;
    m_shapeToChange = other.m_shapeToChange;
    m_anchor = other.m_anchor;
    m_goalOn = other.m_goalOn;
    m_speedOn = other.m_speedOn;
    m_goalOff = other.m_goalOff;
    m_speedOff = other.m_speedOff;
    m_darkenColor = other.m_darkenColor;
    m_darkenWindow = other.m_darkenWindow;
    m_darkenStep = other.m_darkenStep;
    m_darkenAnimation = other.m_darkenAnimation != nullptr ? other.m_darkenAnimation->CloneAnimation() : nullptr;
    m_redrawGoals = other.m_redrawGoals;
    m_arrowsWindow = other.m_arrowsWindow;
    m_arrowsStep = other.m_arrowsStep;
    m_next = other.m_next;
    m_prev = other.m_prev;
    m_shown = other.m_shown;
    m_delay = other.m_delay;
    m_delayCountdown = other.m_delayCountdown;
    m_arrowTemplate = other.m_arrowTemplate;
    m_startTemplate = other.m_startTemplate;
    m_goalTemplate = other.m_goalTemplate;
    m_contentWanted = other.m_contentWanted;
    m_userData = other.m_userData;
    m_userAttribute = other.m_userAttribute;
    m_arrows.clear();
    for (const auto& arrow : other.m_arrows)
        m_arrows.push_back(std::make_shared<TutorialPointTo>(*arrow));
    m_contentArrows.clear();
    for (const auto& arrow : other.m_contentArrows)
        m_contentArrows.push_back(std::make_shared<TutorialPointTo>(*arrow));
    const auto cloneActions = [](const ActionList& from, ActionList& to) {
        to.clear();
        for (const auto& action : from)
            to.push_back(action->CloneAction());
    };
    cloneActions(other.m_showActions, m_showActions);
    cloneActions(other.m_hideActions, m_hideActions);
    cloneActions(other.m_stopActions, m_stopActions);
    return *this;
}

// Disconnects first so that a repeated call leaves a single connection. That happens when a page
// copies a prefab with text parts and then reads a TEXT child of its own.
void TutorialPage::ConnectLanguage()
{
    SigSlot::signal1<const std::wstring&>& changed = Engine::MyEngine::Instance().GetLanguageManager()->LanguageChanged;
    changed.disconnect(this);
    changed.connect(this, &TutorialPage::onLanguageChanged, SigSlot::kDefaultPriority);
}

// The prefab has to be copied first, because the assignment overwrites the settings; the node's
// own keys then replace single values, and missing keys keep the prefab's. An unknown prefab name
// leaves the defaults and reading goes on.
void TutorialPage::Read(const Engine::XML::Node& node)
{
    std::wstring prefab;
    if (m_manager != nullptr && GetEither(node, prefab, L"PREFAB", L"PAGE")) {
        if (const std::shared_ptr<TutorialPage> source = m_manager->GetPagePrefab(prefab))
            *this = *source;
    }

    // The chain stops at the first missing template, and the content flag needs all three. A node
    // with a start and a goal template but no arrow template stores those two, yet does not ask
    // for content through them. A flag copied from a prefab stays set.
    if (GetEither(node, m_startTemplate, L"PFEIL_VORLAGE_START", L"PREFAB_START") &&
        GetEither(node, m_goalTemplate, L"PFEIL_VORLAGE_GOAL", L"PREFAB_GOAL") &&
        GetEither(node, m_arrowTemplate, L"PFEIL_VORLAGE", L"PREFAB_POINT_TO"))
        m_contentWanted = true;
    if (const Engine::XML::Node* user = node.GetChild(L"USER_DATA")) {
        m_userData = *user;
        m_contentWanted = true;
    }
    if (const Engine::XML::Attribute* user = node.FindAttribute(L"USER_DATA")) {
        m_userAttribute = *user;
        m_contentWanted = true;
    }

    if (const Engine::XML::Node* darken = node.GetChild(L"DARKEN")) {
        std::wstring text;
        if (darken->GetAttribute(text, L"DRAW_WHEN_GUIWINDOW_DRAWS"))
            m_darkenWindow = Internal::FindWindow(m_manager, text);
        // Read after DRAW_WHEN_GUIWINDOW_DRAWS, so this key wins when both are given.
        if (darken->GetAttribute(text, L"DRAW_ON_GUIWINDOW"))
            m_darkenWindow = Internal::FindWindow(m_manager, text);
        ReadStep(*darken, m_darkenStep);
        if (darken->GetAttribute(text, L"COLOR")) {
            // Parsed into a copy, so a color with a component that is not finite leaves
            // m_darkenColor untouched.
            cml::vector4f color = m_darkenColor;
            Engine::ParseColor(text, color);
            if (std::isfinite(color[0]) && std::isfinite(color[1]) && std::isfinite(color[2]) && std::isfinite(color[3]))
                m_darkenColor = color;
            else
                WarnNotFinite(L"COLOR", text);
        }
        if (darken->GetAttribute(text, L"ANIMATION"))
            m_darkenAnimation = Engine::MyEngine::Instance().GetAnimationManager()->CloneAnimation2D(text);
        darken->GetAttribute(m_redrawGoals, L"USE_REDRAW");
    }

    if (const Engine::XML::Node* size = node.GetChild(L"SIZE")) {
        Internal::ReadPair(*size, L"EXTRA_SIZE_REL", m_extraSizeRelative, true);
        Internal::ReadPair(*size, L"EXTRA_SIZE_ABS", m_extraSizeAbsolute, true);
        Internal::ReadPair(*size, L"MIN_SIZE_REL", m_minSizeRelative, true);
        std::wstring options;
        if (size->GetAttribute(options, L"SIZE_OPTIONS"))
            m_sizeOptions = CheckMode::FlagsFromString(options);
        // One value is the ratio, two a width and a height; a bare key keeps the ratio.
        const std::size_t values = Internal::CountValues(*size, L"SIZE_VERH");
        std::array<float, 2> ratio{0.0f, 1.0f};
        if (values == 1 && size->GetFloatValues(L"SIZE_VERH", std::span<float>(ratio.data(), 1), true)) {
            m_sizeRatio = ratio[0];
        } else if (values >= 2 && size->GetFloatValues(L"SIZE_VERH", ratio, true)) {
            // Values 4 and 3 give about 1.333. Values 1 and 0 give infinity, which fails the check
            // below, so the ratio set before stays.
            const float quotient = ratio[0] / ratio[1];
            if (std::isfinite(quotient))
                m_sizeRatio = quotient;
            else
                WarnNotFinite(L"SIZE_VERH", size->FindAttribute(L"SIZE_VERH")->GetText());
        }
        size->GetAttribute(m_shapeToChange, L"SHAPE_TO_CHANGE");
        Internal::ReadPair(*size, L"ANCHOR_REL", m_anchor, false);
    }

    if (const Engine::XML::Node* arrows = node.GetChild(L"POINT_TOS")) {
        std::wstring window;
        if (arrows->GetAttribute(window, L"DRAW_WHEN_GUIWINDOW_DRAWS"))
            m_arrowsWindow = Internal::FindWindow(m_manager, window);
        ReadStep(*arrows, m_arrowsStep);
        ReadArrows(m_manager, *arrows, m_arrows);
    }
    ReadArrows(m_manager, node, m_arrows);

    node.GetAttribute(m_textId, L"TEXT_ID");
    node.GetAttribute(m_delay, L"DELAY");
    // A TEXT child switches the page to composed text, which ShowNow prefers over m_textId. The
    // root part is read from the page node itself, so the page's own TEXT and TEXT_ID attributes
    // become the base and the children its arguments. A TEXT_ID under CONTENT does not reach this
    // base.
    if (node.GetChild(L"TEXT") != nullptr) {
        m_textParts = std::make_shared<TextPart>(TextPart::Read(node));
        ConnectLanguage();
    }

    if (const Engine::XML::Node* content = node.GetChild(L"CONTENT")) {
        std::wstring window;
        if (content->GetAttribute(window, L"GUIWINDOW_TEXT"))
            m_textWindow = Internal::FindWindow(m_manager, window);
        // Replaces the page node's TEXT_ID when both are given.
        content->GetAttribute(m_textId, L"TEXT_ID");
        if (content->GetAttribute(window, L"GUIWINDOW_TUTORIAL"))
            m_tutorialWindow = Internal::FindWindow(m_manager, window);
        content->GetAttribute(m_goalOn, L"BLEND_TO_ANIMGOAL");
        content->GetAttribute(m_speedOn, L"SPEED");
        content->GetAttribute(m_goalOff, L"BLEND_TO_ANIMGOAL_OFF");
        content->GetAttribute(m_speedOff, L"SPEED_OFF");
    }

    ReadActions(m_manager, node, L"ON_SHOW", m_showActions);
    ReadActions(m_manager, node, L"ON_HIDE", m_hideActions);
    ReadActions(m_manager, node, L"ON_STOP", m_stopActions);

    if (const Engine::XML::Node* next = node.GetChild(L"NEXT_PAGE"))
        ReadPageTurn(*next, m_next);
    if (const Engine::XML::Node* prev = node.GetChild(L"PREV_PAGE"))
        ReadPageTurn(*prev, m_prev);
}

void TutorialPage::ReadPageTurn(const Engine::XML::Node& node, PageTurn& turn)
{
    node.GetAttribute(turn.canOverride, L"CAN_OVERRIDE");
    // EVENT switches turning by event on, and USE_EVENT, read after it, has the last word: an
    // EVENT with USE_EVENT off keeps the name but does not react to it. Swapping the two reads
    // would lose that.
    if (node.GetAttribute(turn.event, L"EVENT"))
        turn.byEvent = true;
    node.GetAttribute(turn.byEvent, L"USE_EVENT");
    // Keys that are missing leave the trigger as it was, so a page can take over a prefab's window
    // and change just the priority.
    const auto readTrigger = [this](const Engine::XML::Node* trigger, ClickTrigger& into) {
        if (trigger == nullptr)
            return;
        std::wstring text;
        if (trigger->GetAttribute(text, L"GUIWINDOW"))
            into.window = Internal::FindWindow(m_manager, text);
        if (trigger->GetAttribute(text, L"CURSOR_ACTION"))
            into.action = Engine::CursorAction::FromString(text);
        trigger->GetAttribute(into.priority, L"PRIORITY");
        trigger->GetAttribute(into.stops, L"STOP_FURTHER_EMITTING");
    };
    readTrigger(node.GetChild(L"ON_CLICK"), turn.click);
    readTrigger(node.GetChild(L"ON_DBLCLICK"), turn.doubleClick);
}

// ---- On screen ----

void TutorialPage::Show()
{
    // Set before the delay has run out, because Update counts down only while the page is shown.
    // IsNextPageEvent and IsPrevPageEvent therefore already answer during the delay, while the
    // click slots wait for ShowNow.
    m_shown = true;
    // The negated test also sends a NaN delay straight to ShowNow. As a countdown, NaN would fail
    // the comparisons in Update and the page would never appear.
    if (!(m_delay > 0.0f)) {
        ShowNow();
        return;
    }
    m_delayCountdown = m_delay;
    Internal::BlendTo(m_tutorialWindow, m_goalOff, m_speedOff);
    if (m_textWindow != nullptr)
        m_textWindow->GetText().SetText(std::wstring(), false);
}

// May run again without a Hide in between: the content arrows are cleared and the signals
// disconnected before they are connected, so nothing is doubled.
void TutorialPage::ShowNow()
{
    if (m_textWindow != nullptr) {
        if (m_textParts != nullptr)
            m_textWindow->GetText().SetText(m_textParts->Compose(), false);
        else
            m_textWindow->GetText().SetTextId(m_textId, false);
    }
    if (m_contentWanted && m_manager != nullptr) {
        // Emptied first, so a second showing does not add to the arrows of the first. The
        // receivers fill the list through the reference, and it is cut to the limit afterwards.
        // This has to come before the arrows' windows are rechecked and their signals connected
        // below.
        m_contentArrows.clear();
        m_manager->PageContentSignal.emit(*this, m_contentArrows, m_arrowTemplate, m_startTemplate, m_goalTemplate,
                                          m_userData, m_userAttribute);
        if (m_contentArrows.size() > Internal::kMaxListEntries)
            m_contentArrows.resize(Internal::kMaxListEntries);
    }
    for (const auto& action : m_showActions)
        action->Start();
    const bool find = true;
    ForEachArrow([&](TutorialPointTo& arrow) { arrow.RecheckWindows(&find); });
    ForEachArrow([&](TutorialPointTo& arrow) {
        arrow.Changed.disconnect(this);
        arrow.Changed.connect(this, &TutorialPage::onArrowChanged, SigSlot::kDefaultPriority);
    });
    // Both disconnects come before both connects because the darkening and the arrows may use the
    // same window. Disconnecting drops all of this page's slots on that signal, so doing it
    // between the connects would remove the darkening slot just added.
    if (m_darkenWindow != nullptr)
        m_darkenWindow->sigDrawStep.disconnect(this);
    if (m_arrowsWindow != nullptr)
        m_arrowsWindow->sigDrawStep.disconnect(this);
    if (m_darkenWindow != nullptr)
        m_darkenWindow->sigDrawStep.connect(this, &TutorialPage::onDrawDarkening, SigSlot::kDefaultPriority);
    if (m_arrowsWindow != nullptr)
        m_arrowsWindow->sigDrawStep.connect(this, &TutorialPage::onDrawArrows, SigSlot::kDefaultPriority);
    const std::pair<const ClickTrigger*, bool> triggers[] = {
        {&m_next.click, false}, {&m_next.doubleClick, true}, {&m_prev.click, false}, {&m_prev.doubleClick, true}};
    // When next and prev use the same window and kind of click, the second pass removes the
    // connection of the first. One is enough, since TurnPage checks both triggers; two would
    // handle a click twice. The later trigger's priority then counts: with next at 5 and prev at
    // 1, the slot is connected at 1.
    for (const auto& [trigger, doubleClick] : triggers) {
        if (trigger->window == nullptr)
            continue;
        if (doubleClick) {
            trigger->window->sigDoubleClick.disconnect(this);
            trigger->window->sigDoubleClick.connect(this, &TutorialPage::onDoubleClick, trigger->priority);
        } else {
            trigger->window->sigClick.disconnect(this);
            trigger->window->sigClick.connect(this, &TutorialPage::onClick, trigger->priority);
        }
    }
    if (m_tutorialWindow != nullptr) {
        if (m_parentListened != nullptr)
            m_parentListened->sigQuadChanged.disconnect(this);
        Engine::GUIWindow* parent = m_tutorialWindow->GetParent();
        // The parent is remembered so that Disconnect reaches the window that was really
        // connected, even if the tutorial window has another parent by then.
        m_parentListened = parent != nullptr ? parent->GetSharedThis() : nullptr;
        if (m_parentListened != nullptr)
            m_parentListened->sigQuadChanged.connect(this, &TutorialPage::onParentChanged, SigSlot::kDefaultPriority);
    }
    // The layout comes last, when text, content arrows and window connections are in place.
    const bool force = true;
    Layout(&force);
}

// Drops what ShowNow connected, and also runs when ShowNow never did, as when Hide comes during
// the delay. The language connection stays; onLanguageChanged checks m_shown instead.
void TutorialPage::Disconnect()
{
    ForEachArrow([&](TutorialPointTo& arrow) { arrow.Changed.disconnect(this); });
    for (const WindowPtr* window : {&m_darkenWindow, &m_arrowsWindow})
        if (*window != nullptr)
            (*window)->sigDrawStep.disconnect(this);
    for (const PageTurn* turn : {&m_next, &m_prev}) {
        if (turn->click.window != nullptr)
            turn->click.window->sigClick.disconnect(this);
        if (turn->doubleClick.window != nullptr)
            turn->doubleClick.window->sigDoubleClick.disconnect(this);
    }
    if (m_parentListened != nullptr) {
        m_parentListened->sigQuadChanged.disconnect(this);
        m_parentListened = nullptr;
    }
}

void TutorialPage::Hide()
{
    // Cleared first, which also stops a running delay, so a page hidden during its delay does not
    // appear later. The connections go before the actions run, so signals the actions cause no
    // longer reach this page through them. Show actions are stopped even if the delay kept them
    // from starting. The ON_STOP actions are not started here.
    m_shown = false;
    Disconnect();
    for (const auto& action : m_showActions)
        action->Stop();
    for (const auto& action : m_hideActions)
        action->Start();
    const bool find = false;
    ForEachArrow([&](TutorialPointTo& arrow) { arrow.RecheckWindows(&find); });
}

void TutorialPage::Update(const float* dt)
{
    // A NaN step would turn the countdowns into NaN, which never compares as zero or less, so a
    // delayed page or a pending relayout would hang.
    if (dt == nullptr || !std::isfinite(*dt))
        return;
    bool moved = false;
    // Arrows are updated on a hidden page too; m_shown matters just for the redraw request that
    // follows.
    ForEachArrow([&](TutorialPointTo& arrow) {
        arrow.Update(dt);
        moved = moved || arrow.HasMoved();
    });
    // Nothing is drawn again at rest: only moving arrows and a changing darkening ask for it.
    if (m_shown && moved && m_arrowsWindow != nullptr)
        m_arrowsWindow->MarkGUIChanged();
    // The order of the conditions matters: the animation is updated before m_shown is tested, so
    // it also advances while the page is hidden.
    if (m_darkenAnimation != nullptr && m_darkenAnimation->Update(*dt) && m_shown && m_darkenWindow != nullptr)
        m_darkenWindow->MarkGUIChanged();
    // With a delay of 0.5 and steps of 0.2 the countdown goes 0.3, 0.1, -0.1, and the third step
    // shows the page. Being no longer above zero, it does not fire again until Show restarts it.
    if (m_shown && m_delayCountdown > 0.0f) {
        m_delayCountdown -= *dt;
        if (m_delayCountdown <= 0.0f)
            ShowNow();
    }
    // The countdown runs only while a relayout is pending. After a layout it is 0.2, so with steps
    // of 0.08 the next request is served on the third update (0.12, 0.04, -0.04), even if the page
    // was at rest for long before. A request still pending at Hide waits until the page is shown
    // again.
    if (m_shown && m_relayoutPending) {
        m_relayoutCountdown -= *dt;
        if (m_relayoutCountdown <= 0.0f) {
            m_relayoutPending = false;
            m_relayoutCountdown = kRelayoutInterval;
            const bool force = false;
            Layout(&force);
        }
    }
}

bool TutorialPage::IsNextPageEvent(const std::wstring& event) const
{
    return m_shown && m_next.byEvent && event == m_next.event;
}

bool TutorialPage::IsPrevPageEvent(const std::wstring& event) const
{
    return m_shown && m_prev.byEvent && event == m_prev.event;
}

// ---- Slots ----

int TutorialPage::onArrowChanged()
{
    // The layout is marked here and done in Update, so many arrow changes between two updates cost
    // one layout. Without CONTINUOUS_CHECK a moving goal does not lay the page out again.
    if ((m_sizeOptions & CheckMode::CONTINUOUS_CHECK) != 0)
        m_relayoutPending = true;
    return 0;
}

int TutorialPage::onParentChanged(Engine::GUIWindow*)
{
    // Unlike an arrow change, this does not depend on the size options. It goes through the same
    // countdown in Update.
    m_relayoutPending = true;
    return 0;
}

int TutorialPage::onDrawArrows(Engine::GUIWindow* window, const Engine::GUIDrawStep::Enumeration& step, bool&)
{
    // The window's signal reports its draw steps one by one; drawing at the chosen one alone keeps
    // the arrows from being painted several times.
    if (step != m_arrowsStep)
        return 0;
    ForEachArrow([&](TutorialPointTo& arrow) { arrow.Draw(window); });
    return 0;
}

// Window and cursor action must both match the trigger. Next is tested before prev, so if both are
// set to the same click, it turns forward only. A result of 1 keeps the click from later
// receivers, and 0 lets the emission go on.
int TutorialPage::TurnPage(Engine::GUIWindow* window, std::int32_t action, bool doubleClick)
{
    const ClickTrigger& next = doubleClick ? m_next.doubleClick : m_next.click;
    const ClickTrigger& prev = doubleClick ? m_prev.doubleClick : m_prev.click;
    if (m_manager == nullptr)
        return 0;
    if (next.window.get() == window && next.action == action) {
        m_manager->nextPage();
        return next.stops ? 1 : 0;
    }
    if (prev.window.get() == window && prev.action == action) {
        m_manager->prevPage();
        return prev.stops ? 1 : 0;
    }
    return 0;
}

int TutorialPage::onClick(Engine::GUIWindow* window, const Engine::CursorAction::Enumeration& action)
{
    return TurnPage(window, action, false);
}

int TutorialPage::onDoubleClick(Engine::GUIWindow* window, const Engine::CursorAction::Enumeration& action)
{
    return TurnPage(window, action, true);
}

int TutorialPage::onLanguageChanged(const std::wstring&)
{
    // Composed text reaches the window as a plain string, so it has to be built again in the new
    // language; text set by id is not touched here. Prefab pages with text parts are connected as
    // well, and m_shown keeps them from writing into the window.
    if (m_shown && m_textWindow != nullptr && m_textParts != nullptr)
        m_textWindow->GetText().SetText(m_textParts->Compose(), false);
    return 0;
}

} // namespace Tutorial
