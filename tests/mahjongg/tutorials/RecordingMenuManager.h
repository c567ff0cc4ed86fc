/*
 * Keeps menus as a growing history whose last entry is the active one. Switching and undoing both
 * append to it, while activating and deactivating are only recorded.
 */
#pragma once
// A menu manager that records the calls it gets and keeps a history of active menus: a change
// emits SignalMenuChanged (new, old) as the real one does, so slots may re-enter it.

#include <algorithm>
#include <string>
#include <vector>

#include "misc/BaseMenuManager.h"

namespace TutorialTest {

class RecordingMenuManager final : public Misc::BaseMenuManager {
public:
    explicit RecordingMenuManager(std::vector<std::wstring>& record)
        : m_record(record)
    {
    }

    bool HasMenu(const std::wstring&) const override { return true; }
    void SetActiveMenu(const std::wstring& name, const double&) override
    {
        m_record.push_back(L"SetActiveMenu " + name);
        Change(name);
    }
    std::wstring GetActiveMenuName() const override { return m_history.empty() ? std::wstring() : m_history.back(); }
    void ActivateMenu(const std::wstring& name, const double&) override { m_record.push_back(L"ActivateMenu " + name); }
    void DeactivateMenu(const std::wstring& name, const double&) override
    {
        m_record.push_back(L"DeactivateMenu " + name);
    }
    // Searches from the newest entry, so the active menu is found first unless skipNames holds it:
    // with MAIN, TUT and TUT skipped, MAIN is appended again. If nothing is left, neither the
    // history nor the signal changes.
    std::wstring UndoLastActiveMenu(std::int32_t, std::vector<std::wstring> skipNames, const double&) override
    {
        m_record.push_back(L"UndoLastActiveMenu");
        std::wstring target;
        for (auto it = m_history.rbegin(); it != m_history.rend(); ++it) {
            if (std::find(skipNames.begin(), skipNames.end(), *it) == skipNames.end()) {
                target = *it;
                break;
            }
        }
        if (!target.empty())
            Change(target);
        return GetActiveMenuName();
    }

private:
    // The old name is read before the new one is added, and the signal comes last, so a slot that
    // asks for the active menu gets the new one.
    void Change(const std::wstring& name)
    {
        const std::wstring old = GetActiveMenuName();
        m_history.push_back(name);
        SignalMenuChanged.emit(name, old);
    }

    // Owned by the caller, and must outlive this object.
    std::vector<std::wstring>& m_record;
    std::vector<std::wstring> m_history;
};

} // namespace TutorialTest
