#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/menus/ActionChildOf.h"

namespace Engine {
class GUIWindow;
}

namespace Menues {

// Clicks windows as the player would: focuses each listed window and sends it, then its
// ancestors, a cursor start and a stop that counts as a click, "COUNT" times per window; then
// the same to the GUI system's input window ("TO_SEND_INPUT").
class CreateActionActionChild final : public ActionChildOf<CreateActionActionChild> {
public:
    // More clicks than this per window and start are refused: a count from a file must not
    // keep a step busy for billions of clicks.
    static constexpr std::uint32_t kMaxCount = 64;

    using ActionChildOf::ActionChildOf;

    // "PREFAB" and the base keys, then "CLEAR_GUIWINDOWS", "COUNT" (above kMaxCount: kMaxCount,
    // WAR), "ACTION", "TO_SEND_INPUT" and the first "GUIWINDOWS".
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const CreateActionActionChild& other);

    const std::vector<std::shared_ptr<Engine::GUIWindow>>& GetWindows() const { return m_windows; }
    std::uint32_t GetCount() const { return m_count; }
    std::int32_t GetAction() const { return m_action; }
    bool IsToSendInput() const { return m_toSendInput; }

protected:
    void doStart() override;
    void doStop() override;

private:
    void Click(Engine::GUIWindow& window) const;

    std::vector<std::shared_ptr<Engine::GUIWindow>> m_windows;
    std::uint32_t m_count = 1;
    std::int32_t m_action = 0;
    bool m_toSendInput = true;
};

} // namespace Menues
