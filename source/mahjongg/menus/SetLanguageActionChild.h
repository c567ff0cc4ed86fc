#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mahjongg/menus/ActionChildOf.h"

namespace Menues {

// Switches the language: to "LANGUAGE", or with "NEXT" to the next (TRUE) or previous
// (FALSE) one in name order. It reads no base keys: it takes effect as soon as its action
// starts its children.
class SetLanguageActionChild final : public ActionChildOf<SetLanguageActionChild> {
public:
    using ActionChildOf::ActionChildOf;

    // "LANGUAGE" and "NEXT" only.
    bool Load(const Engine::XML::Node& node) override;
    // The kind's own settings of another child.
    void CopyFields(const SetLanguageActionChild& other);

    const std::wstring& GetLanguage() const { return m_language; }
    std::int32_t GetNext() const { return m_next; }

protected:
    void doStart() override;
    void doStop() override;

private:
    std::wstring m_language;
    std::int32_t m_next = 0;
};

} // namespace Menues
