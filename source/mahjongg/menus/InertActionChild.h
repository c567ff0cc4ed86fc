#pragma once

#include <string>
#include <string_view>

#include "mahjongg/menus/ActionChildOf.h"

namespace Menues {

// The window and text kinds ("CHANGE_ANIMGOAL", "CHANGE_ANIMGOAL2", "ENTER_TEXT",
// "ENTER_TEXT_TO_SEND_INPUT", "CREATE_ACTION", "CHANGE_SEND_INPUT") until they are built: the
// base keys are read and the run state kept, the effect does nothing; loading one warns.
class InertActionChild final : public ActionChildOf<InertActionChild> {
public:
    InertActionChild(MenuManager* manager, std::wstring kind = {});

    static bool IsPendingKind(std::wstring_view type);

    bool Load(const Engine::XML::Node& node) override;
    void CopyFields(const InertActionChild& other);
    const std::wstring& GetKind() const { return m_kind; }

protected:
    void doStart() override {}
    void doStop() override {}

private:
    std::wstring m_kind;
};

} // namespace Menues
