#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Attribute.h"
#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/QUAD.h"
#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIOptions.h"
#include "engine/engine/input/CursorAction.h"

namespace Engine {
class Animation2D;
class GUIWindow;
} // namespace Engine

namespace Tutorial {

class IAction;
class TutorialManager;
class TutorialPointTo;

// One screen of a tutorial strip: a localised text in a text window, a tutorial window placed
// where it hides none of the windows its arrows point at, the arrows, a darkening of the
// screen around their goals, actions run when it is shown, hidden or stopped, and turning to
// the next or previous page on clicks or menu events. Read from "PAGE" nodes.
//
// No lock of its own. Show, Hide, Update and Layout run on the update step under the GUI
// system's frame lock; the arrows and the darkening are drawn in a window's draw step (render
// step, frame lock held) and only read what those change.
class TutorialPage : public Engine::NamedObject, public SigSlot::has_slots {
public:
    using PointToList = std::vector<std::shared_ptr<TutorialPointTo>>;
    using ActionList = std::vector<std::shared_ptr<IAction>>;
    using WindowPtr = std::shared_ptr<Engine::GUIWindow>;

    // A localised or literal text that places the composed texts of its sub-parts (at most
    // five) as positional arguments; without a text of its own, the sub-parts joined.
    struct TextPart {
        std::wstring textId;
        std::wstring text;
        std::vector<TextPart> parts;

        // "TEXT_ID", "TEXT", then every "TEXT" and after them every "TEXT_PART" child as a
        // sub-part. Deeper nesting than kMaxTextDepth is left out.
        static TextPart Read(const Engine::XML::Node& node, int depth = 0);
        // A format text that does not fit its arguments is logged and shown as written.
        std::wstring Compose() const;
    };
    static constexpr int kMaxTextDepth = 16;
    static constexpr std::size_t kMaxTextArguments = 5;

    // A page-turning trigger: a click (or double click) of an action on a window.
    struct ClickTrigger {
        WindowPtr window;
        std::int32_t action = Engine::CursorAction::ACTION1;
        std::uint32_t priority = 0xFFFFFFFF;
        bool stops = false;
    };
    // "NEXT_PAGE" or "PREV_PAGE".
    struct PageTurn {
        bool canOverride = true;
        bool byEvent = false;
        std::wstring event;
        ClickTrigger click;
        ClickTrigger doubleClick;
    };

    // The manager (not owned; may be null) holds the pools, the GUI system and the page turning.
    TutorialPage(TutorialManager* manager, const Engine::XML::Node& node);
    TutorialPage(const TutorialPage& other);
    ~TutorialPage() override;
    // Every setting but the name: arrows and actions are copied, the text tree shared, the
    // darkening animation cloned.
    TutorialPage& operator=(const TutorialPage& other);

    std::unique_ptr<Engine::Object> Clone() const override;

    // With a "DELAY" the tutorial window blends out and the text empties until Update has let
    // the delay run out; otherwise ShowNow at once.
    void Show();
    // Text, content, show actions, windows found again, the connections, then the layout.
    void ShowNow();
    // Cuts the connections, stops the show actions, starts the hide actions, lets the points
    // go of their windows. The tutorial window and the text stay as they are.
    void Hide();
    // Arrows and darkening animate; the delay runs down; a pending relayout runs at most every
    // 0.2 s.
    void Update(const float* dt);
    bool IsNextPageEvent(const std::wstring& event) const;
    bool IsPrevPageEvent(const std::wstring& event) const;

    // Places the tutorial window in the largest part of its parent (or the screen) that the
    // arrows' goals leave free, sized to its text, through the shape goal "SHAPE_TO_CHANGE";
    // then blends it to "BLEND_TO_ANIMGOAL". Unforced, an unchanged free rectangle keeps the
    // last size.
    void Layout(const bool* force);

    bool IsShown() const { return m_shown; }
    const PageTurn& GetNextPage() const { return m_next; }
    const PageTurn& GetPrevPage() const { return m_prev; }
    const PointToList& GetArrows() const { return m_arrows; }
    PointToList& GetContentArrows() { return m_contentArrows; }
    const ActionList& GetShowActions() const { return m_showActions; }
    const ActionList& GetHideActions() const { return m_hideActions; }
    const ActionList& GetStopActions() const { return m_stopActions; }
    const std::wstring& GetTextId() const { return m_textId; }
    const std::shared_ptr<TextPart>& GetTextParts() const { return m_textParts; }
    const WindowPtr& GetTextWindow() const { return m_textWindow; }
    const WindowPtr& GetTutorialWindow() const { return m_tutorialWindow; }
    const WindowPtr& GetDarkeningWindow() const { return m_darkenWindow; }
    const WindowPtr& GetArrowsWindow() const { return m_arrowsWindow; }
    std::int32_t GetSizeOptions() const { return m_sizeOptions; }
    float GetSizeRatio() const { return m_sizeRatio; }
    const cml::vector2f& GetAnchor() const { return m_anchor; }
    const std::wstring& GetGoalOn() const { return m_goalOn; }
    const std::wstring& GetGoalOff() const { return m_goalOff; }
    const cml::vector4f& GetDarkeningColor() const { return m_darkenColor; }
    std::int32_t GetDarkeningStep() const { return m_darkenStep; }
    float GetDelay() const { return m_delay; }
    float GetDelayCountdown() const { return m_delayCountdown; }
    bool IsRelayoutPending() const { return m_relayoutPending; }
    bool WantsContent() const { return m_contentWanted; }
    const Engine::RECTANGLE<float>& GetPageRect() const { return m_pageRect; }
    const Engine::QUAD<float>& GetPageQuad() const { return m_pageQuad; }
    const std::wstring& GetArrowTemplate() const { return m_arrowTemplate; }
    const std::wstring& GetStartTemplate() const { return m_startTemplate; }
    const std::wstring& GetGoalTemplate() const { return m_goalTemplate; }

    // The slots (each returns 0 so the emission goes on, unless a click trigger stops it).
    int onArrowChanged();
    int onParentChanged(Engine::GUIWindow* window);
    int onDrawArrows(Engine::GUIWindow* window, const Engine::GUIDrawStep::Enumeration& step, bool& restore);
    int onDrawDarkening(Engine::GUIWindow* window, const Engine::GUIDrawStep::Enumeration& step, bool& restore);
    int onClick(Engine::GUIWindow* window, const Engine::CursorAction::Enumeration& action);
    int onDoubleClick(Engine::GUIWindow* window, const Engine::CursorAction::Enumeration& action);
    int onLanguageChanged(const std::wstring& language);

private:
    void Read(const Engine::XML::Node& node);
    void ReadPageTurn(const Engine::XML::Node& node, PageTurn& turn);
    void ConnectLanguage();
    // Every arrow of both lists.
    template <class Call>
    void ForEachArrow(Call&& call) const
    {
        for (const auto& arrow : m_arrows)
            call(*arrow);
        for (const auto& arrow : m_contentArrows)
            call(*arrow);
    }
    void Disconnect();
    int TurnPage(Engine::GUIWindow* window, std::int32_t action, bool doubleClick);
    // The goal windows drawn again over the darkening, except the darkening window and its
    // ancestors, which are being drawn.
    void RedrawGoalWindows(Engine::GUIWindow* darkening);
    Engine::RECTANGLE<float> LayoutArea() const;

    std::wstring m_textId;
    TutorialManager* m_manager;
    cml::vector2f m_extraSizeRelative{0.0f, 0.0f};
    cml::vector2f m_extraSizeAbsolute{0.0f, 0.0f};
    cml::vector2f m_minSizeRelative{0.0f, 0.0f};
    float m_sizeRatio = 0.0f;
    std::int32_t m_sizeOptions = 0;
    std::wstring m_shapeToChange;
    cml::vector2f m_anchor{0.0f, 0.0f};
    std::wstring m_goalOn;
    float m_speedOn = 0.0f;
    std::wstring m_goalOff;
    float m_speedOff = 0.0f;
    cml::vector4f m_darkenColor{0.0f, 0.0f, 0.0f, 0.0f};
    WindowPtr m_darkenWindow;
    std::int32_t m_darkenStep = Engine::GUIDrawStep::PRE_SUBWINDOWS;
    std::shared_ptr<Engine::Animation2D> m_darkenAnimation;
    bool m_redrawGoals = false;
    WindowPtr m_arrowsWindow;
    std::int32_t m_arrowsStep = Engine::GUIDrawStep::PRE_SUBWINDOWS;
    WindowPtr m_textWindow;
    WindowPtr m_tutorialWindow;
    PointToList m_arrows;
    PointToList m_contentArrows;
    ActionList m_showActions;
    ActionList m_hideActions;
    ActionList m_stopActions;
    bool m_shown = false;
    PageTurn m_next;
    PageTurn m_prev;
    Engine::RECTANGLE<float> m_pageRect{0.0f, 0.0f, 0.0f, 0.0f};
    Engine::QUAD<float> m_pageQuad{};
    bool m_relayoutPending = false;
    float m_relayoutCountdown = -1.0f;
    std::shared_ptr<TextPart> m_textParts;
    std::wstring m_arrowTemplate;
    std::wstring m_startTemplate;
    std::wstring m_goalTemplate;
    bool m_contentWanted = false;
    Engine::XML::Node m_userData;
    Engine::XML::Attribute m_userAttribute{L""};
    float m_delayCountdown = 0.0f;
    float m_delay = 0.0f;
    // The window (its parent) whose quad signal the page listens to while shown.
    WindowPtr m_parentListened;
    // Set while the darkening draws: a goal window drawn again must not darken again.
    bool m_darkening = false;
};

} // namespace Tutorial
