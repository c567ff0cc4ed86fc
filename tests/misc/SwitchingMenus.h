#pragma once
// A menu manager that only switches: any name becomes the active menu, and the change is told.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "misc/BaseMenuManager.h"

namespace MiscTest {

class SwitchingMenus final : public Misc::BaseMenuManager {
public:
    explicit SwitchingMenus(std::wstring first = {})
        : active(std::move(first))
    {
    }
    void SetActiveMenu(const std::wstring& name, const double&) override
    {
        const std::wstring old = active;
        active = name;
        SignalMenuChanged.emit(name, old);
    }
    std::wstring GetActiveMenuName() const override { return active; }
    bool HasMenu(const std::wstring&) const override { return true; }
    void ActivateMenu(const std::wstring&, const double&) override {}
    void DeactivateMenu(const std::wstring&, const double&) override {}
    std::wstring UndoLastActiveMenu(std::int32_t, std::vector<std::wstring>, const double&) override { return active; }

    std::wstring active;
};

} // namespace MiscTest
