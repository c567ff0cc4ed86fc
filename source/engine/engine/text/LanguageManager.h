#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "engine/engine/foundation/BaseManagerSharedPtr.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/text/Language.h"

namespace Engine {
namespace XML {
class Node;
}

// The languages by name and the active one. A language asked for before it exists stays
// pending and becomes active when a language of that name is added. Activation records the
// language's name in the environment variable "LANGUAGE", so node files can depend on it, and
// then announces the name on LanguageChanged, so what depends on the language reads the new
// variable. The signal is emitted with no lock of the manager held.
class LanguageManager : public BaseManagerSharedPtr<Language> {
public:
    LanguageManager();
    ~LanguageManager() override;

    // Activates a pending language of the item's name.
    bool Add(const ItemPtr& item) override;

    // Activates the language of that name, or keeps the name pending until it is added.
    void RequestLanguage(const std::wstring& name);
    // Empty while none is active.
    std::shared_ptr<Language> GetActiveLanguage() const;
    // Empty when nothing waits.
    std::wstring GetPendingLanguage() const;

    // Requests the language named by the attribute "ACTIVE_LANGUAGE" of a "LANGUAGE" node.
    void LoadConfig(const XML::Node& node);
    // Adds "ACTIVE_LANGUAGE" with the active language's name; nothing while none is active.
    void SaveConfig(XML::Node& node) const;

    // The name of the language just activated.
    SigSlot::signal1<const std::wstring&> LanguageChanged;

private:
    // Under the lock; returns the name to announce once the lock is let go.
    std::wstring Activate(const std::shared_ptr<Language>& language);

    mutable std::recursive_mutex m_lock;
    std::shared_ptr<Language> m_active;
    std::wstring m_pending;
};

} // namespace Engine
