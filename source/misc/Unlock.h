#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/foundation/NamedObject.h"
#include "engine/engine/foundation/ReadableTypeName.h"
#include "engine/engine/foundation/SigSlot.h"

namespace Misc {

// A named counter that records progress (a tutorial strip started or shown). It counts as
// unlocked while the counter reaches the threshold, which is 1. Changed only by its unlock
// manager, which emits LockChanged after every change, also when nothing changed.
class Unlock : public Engine::NamedObject {
public:
    // (this unlock, unlocked).
    SigSlot::signal2<Unlock&, const bool&> LockChanged;

    Unlock(const std::wstring& name, std::int32_t counter, bool temporary, std::int32_t resetValue);
    // Counter 1 when unlocked, else 0.
    Unlock(const std::wstring& name, bool unlocked, bool temporary, std::uint8_t resetValue);

    bool IsUnlocked() const { return m_counter >= m_threshold; }
    std::int32_t GetCounter() const { return m_counter; }
    void SetCounter(std::int32_t counter) { m_counter = counter; }
    std::int32_t GetResetValue() const { return m_resetValue; }
    std::int32_t GetThreshold() const { return m_threshold; }
    // Kept from the change that made the unlock; nothing reads it yet.
    bool IsTemporary() const { return m_temporary; }

private:
    bool m_temporary;
    std::int32_t m_counter;
    std::int32_t m_resetValue;
    std::int32_t m_threshold = 1;
};

} // namespace Misc

namespace Engine {
template <>
struct ReadableTypeName<Misc::Unlock> {
    static std::wstring Get() { return L"class Misc::Unlock"; }
};
} // namespace Engine
