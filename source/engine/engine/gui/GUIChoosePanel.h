#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/gui/GUIWindow.h"

namespace Engine {

// A carousel: shows one of the entry windows (the direct sub-windows of a content panel) at a
// time. The selected entry blends to a selected goal, the entries before it to a previous-side
// goal and those after it to a next-side goal. The selection moves with a previous and a next
// button, the direction actions and a horizontal swipe over the content panel, or from code; with
// LOOP it wraps round. Every selection emits signalSelected.
//
// Each goal list holds candidates: an entry blends to the first name of the list that it defines
// as an animation goal, and stays as it is when it defines none.
class GUIChoosePanel : public GUIWindow, public SigSlot::has_slots {
public:
    static constexpr std::uint32_t kPriority = 0x7FFFFFFFu;

    explicit GUIChoosePanel(GUISystem* system = nullptr);
    ~GUIChoosePanel() override;

    // (panel, selected entry (empty when none), its index).
    SigSlot::signal3<GUIChoosePanel*, std::shared_ptr<GUIWindow>&, std::uint32_t> signalSelected;

    std::unique_ptr<Object> Clone() const override;
    std::unique_ptr<GUIWindow> CloneWithSubWindows() const override;
    // Takes the source as template and its settings; the entries are those of the copied
    // content panel. Connects nothing.
    void CopyFrom(const GUIChoosePanel& source, bool withSubWindows);

    using GUIWindow::Load;
    // "PREFAB", the window, then "CHOOSEPANEL_PARAMS"; entries and connections anew.
    void Load(const XML::Node& node, bool skipPrefab, GUIWindow* prefabScope) override;

    // Selects the entry at the index, wrapped round with LOOP and clamped without. With
    // onlyIfChanged an unchanged index does nothing. True when the index changed.
    bool SetIndex(std::int32_t index, bool onlyIfChanged);
    // Selects the window when it is an entry.
    void SelectWindow(const std::shared_ptr<GUIWindow>& window);
    // Selects the first entry of that name; false when none has it.
    bool SelectByName(const std::wstring& name);

    // Into the content panel as a new entry when there is one, else onto the choose panel.
    bool AddSubWindow(const Ptr& child) override;
    // An entry leaves the entries and the selection moves as the index rules say.
    bool RemoveSubWindow(const Ptr& child) override;
    // With keepOwnParts only the entries go; the buttons and the content panel stay.
    void RemoveAllSubWindows(bool keepOwnParts = false) override;

    int onPreviousPressed(GUIWindow* button, Cursor& cursor, const CursorAction::Enumeration& action,
                          GUICursorEventProcessed& processed);
    int onNextPressed(GUIWindow* button, Cursor& cursor, const CursorAction::Enumeration& action,
                      GUICursorEventProcessed& processed);
    int onPanelCursorStart(GUIWindow* panel, Cursor& cursor, const CursorAction::Enumeration& action,
                           GUICursorEventProcessed& processed);
    int onPanelCursorHold(GUIWindow* panel, Cursor& cursor, const CursorAction::Enumeration& action,
                          GUICursorEventProcessed& processed);
    int onPanelCursorStop(GUIWindow* panel, Cursor& cursor, const CursorAction::Enumeration& action,
                          GUICursorEventProcessed& processed);
    int onPanelCursorMove(GUIWindow* panel, Cursor& cursor, const cml::vector2f& movement,
                          GUICursorEventProcessed& processed);

    const std::shared_ptr<GUIWindow>& GetSelectedWindow() const { return m_selected; }
    std::uint32_t GetIndex() const { return m_index; }
    const std::vector<std::shared_ptr<GUIWindow>>& GetEntries() const { return m_entries; }
    const std::wstring& GetPreviousName() const { return m_previousName; }
    const std::wstring& GetNextName() const { return m_nextName; }
    const std::wstring& GetPanelName() const { return m_panelName; }
    bool IsLoop() const { return m_loop; }
    float GetBlendSpeed() const { return m_blendSpeed; }
    const std::vector<std::wstring>& GetPreviousGoals() const { return m_previousGoals; }
    const std::vector<std::wstring>& GetNextGoals() const { return m_nextGoals; }
    const std::vector<std::wstring>& GetSelectedGoals() const { return m_selectedGoals; }
    bool IsUseSwipe() const { return m_useSwipe; }
    bool IsSwiping() const { return m_swiping; }
    const cml::vector2f& GetSwipeAbsolute() const { return m_swipeAbsolute; }
    const cml::vector2f& GetSwipeRelative() const { return m_swipeRelative; }

private:
    GUIChoosePanel(const GUIChoosePanel& source, bool withSubWindows);

    // The sub-window of the panel name; empty without a name.
    Ptr ContentPanel() const;
    // The content panel's direct sub-windows become the entries.
    void CollectEntries();
    // The content panel's cursor signals and the buttons' press signals.
    void ConnectPanel();
    void ConnectButtons();
    // Blends the entry to the first goal of the list it defines; nothing when it defines none.
    static void BlendEntry(GUIWindow& entry, const std::vector<std::wstring>& goals, float speed);
    void AddSelf(GUICursorEventProcessed& processed, bool consumed);

    std::shared_ptr<GUIWindow> m_selected;
    std::uint32_t m_index = 0;
    std::vector<std::shared_ptr<GUIWindow>> m_entries;
    std::wstring m_previousName;
    std::wstring m_nextName;
    std::wstring m_panelName;
    bool m_loop = false;
    float m_blendSpeed = 1.0f;
    std::vector<std::wstring> m_previousGoals;
    std::vector<std::wstring> m_nextGoals;
    std::vector<std::wstring> m_selectedGoals;
    bool m_useSwipe = true;
    bool m_swiping = false;
    cml::vector2f m_swipeDistance{0.0f, 0.0f};
    cml::vector2f m_swipeAbsolute{0.0f, 0.0f};
    cml::vector2f m_swipeRelative{-0.5f, 0.0f};
    // While the window part is loaded or copied, sub-windows are the choose panel's own.
    bool m_building = false;
};

} // namespace Engine
