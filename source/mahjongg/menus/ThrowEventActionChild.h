#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/menus/ActionChildOf.h"

namespace Menues {

// Throws the menu event "EVENT_NAME".
class ThrowEventActionChild final : public ActionChildOf<ThrowEventActionChild> {
public:
    using ActionChildOf::ActionChildOf;

    // "PREFAB" and the base keys, then "EVENT_NAME".
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const ThrowEventActionChild& other);

    const std::wstring& GetEvent() const { return m_event; }

protected:
    void doStart() override;
    void doStop() override;

private:
    std::wstring m_event;
};

} // namespace Menues
