#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/menus/ActionChildOf.h"

namespace Menues {

// Changes the active menu: to "MENU", or back (or forth) in the history by "UNDO" steps past
// the "IGNORE_MENUES". Without keys it goes one menu back.
class ChangeMenuActionChild final : public ActionChildOf<ChangeMenuActionChild> {
public:
    using ActionChildOf::ActionChildOf;

    // "PREFAB" and the base keys, then "MENU" (no undo then), "UNDO", "USE_UNDO", "SPEED",
    // "IGNORE_MENUES".
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const ChangeMenuActionChild& other);

    const std::wstring& GetMenu() const { return m_menu; }
    bool IsUsingUndo() const { return m_useUndo; }
    std::int32_t GetUndoSteps() const { return m_undoSteps; }
    double GetSpeed() const { return m_speed; }
    const std::vector<std::wstring>& GetIgnoreMenus() const { return m_ignoreMenus; }

protected:
    void doStart() override;
    void doStop() override;

private:
    std::wstring m_menu;
    double m_speed = -1.0;
    bool m_useUndo = true;
    std::int32_t m_undoSteps = -1;
    std::vector<std::wstring> m_ignoreMenus;
};

} // namespace Menues
