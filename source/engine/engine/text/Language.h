#pragma once

#include <atomic>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Engine {

// One language of the texts, named by its code as the text files write it ("GER", "ENG").
// Languages are made by the language manager when a text first names them; the manager sets the
// active flag and emits the activation signal.
class Language : public NamedObject {
public:
    explicit Language(const std::wstring& name);

    bool IsActive() const { return m_active.load(); }
    void SetActive(bool active) { m_active.store(active); }

    // (the language, true) when it becomes active, (the language, false) when it stops being.
    SigSlot::signal2<Language&, bool> SignalActivation;

private:
    std::atomic<bool> m_active{false};
};

} // namespace Engine
