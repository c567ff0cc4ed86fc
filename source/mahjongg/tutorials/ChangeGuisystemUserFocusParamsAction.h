#pragma once

#include <memory>
#include <vector>

#include "mahjongg/tutorials/IAction.h"

namespace Engine {
struct GUIWindowSearch;
}

namespace Tutorial {

// Restricts which windows may take the user's focus: adds window searches to the GUI system's
// user focus filters, after clearing them when asked to.
class ChangeGuisystemUserFocusParamsAction final : public IAction {
public:
    using SearchList = std::vector<std::shared_ptr<Engine::GUIWindowSearch>>;

    ChangeGuisystemUserFocusParamsAction(TutorialManager* manager, const Engine::XML::Node& node);
    // The searches are copied: each action registers objects of its own.
    ChangeGuisystemUserFocusParamsAction(const ChangeGuisystemUserFocusParamsAction& other);

    std::unique_ptr<Engine::Object> Clone() const override;
    std::shared_ptr<IAction> CloneAction() const override;
    // With "CLEAR" the filters are cleared first; then each search is added (the GUI system
    // holds the action's own objects). Started twice, the searches are there twice.
    void Start() override;
    // With "CLEAR_ONSTOP" the filters are cleared.
    void Stop() override;

    bool IsClearing() const { return m_clear; }
    bool IsClearingOnStop() const { return m_clearOnStop; }
    const SearchList& GetSearches() const { return m_searches; }

private:
    void CopySearches(const SearchList& searches);

    bool m_clear = false;
    SearchList m_searches;
    bool m_clearOnStop = false;
};

} // namespace Tutorial
