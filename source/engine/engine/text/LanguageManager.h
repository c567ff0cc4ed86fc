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

// The languages by name, the active one, and the one asked for before it existed.
//
// Languages are declared nowhere: each comes into being when a loaded text names it
// (AddLanguage). The first language added becomes active, unless a language was asked for
// before it existed (the pending name); when that one is added, it takes over. Activation
// records the language's name in the environment variable "LANGUAGE", so node files can depend
// on it, and then announces the name on LanguageChanged.
//
// Every operation answers by bool and writes no log line. The active language and the pending
// name are guarded by a lock of their own; every signal is emitted with no lock held.
class LanguageManager : public BaseManagerSharedPtr<Language> {
public:
    // Stands for the active language's name while none is active.
    static constexpr const wchar_t* kDefaultLanguage = L"GER";

    LanguageManager();
    ~LanguageManager() override;

    // Registers a new language; false, doing nothing else, when the name is taken. The pending
    // language is requested when it arrives; the first language becomes active.
    bool AddLanguage(const std::wstring& name);
    // Activates the language; when it is not registered yet, false, and the name waits as the
    // pending one. Clears the pending name first either way.
    bool RequestLanguage(const std::wstring& name);
    // Activates a registered language, also when it is active already: the old language is told
    // false, then the new one true; then "LANGUAGE" is set and LanguageChanged emitted. False,
    // changing nothing, for a name that is not registered.
    bool SetActiveLanguage(const std::wstring& name);
    // Requests the next (forward) or previous language in name order, wrapping around. False
    // when nothing is active.
    bool NextLanguage(bool forward);

    // Empty until the first activation; never empty again afterwards.
    std::shared_ptr<Language> GetActiveLanguage() const;
    // The active language's name, else kDefaultLanguage.
    std::wstring GetActiveLanguageName() const;
    // Empty when nothing waits.
    std::wstring GetPendingLanguage() const;

    // "ACTIVE_LANGUAGE" of a "LANGUAGE" node becomes the pending name and is activated when it
    // exists; the pending name stays either way. Nothing without the attribute.
    void LoadConfig(const XML::Node& node);
    // Appends "ACTIVE_LANGUAGE" with the active language's name; nothing while none is active.
    void SaveConfig(XML::Node& node) const;

    // The name of the language just activated.
    SigSlot::signal1<const std::wstring&> LanguageChanged;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<Language> m_active;
    std::wstring m_pending;
};

} // namespace Engine
