#include "engine/engine/input/KeyState.h"

#include <algorithm>

#include "platform/kernel/Clock.h"

namespace Engine {

bool KeyState::Press(std::uint32_t key)
{
    if (key >= kKeyCount)
        return false;
    if (m_down[key].load())
        return false;
    m_downSince[key].store(Platform::GetTickCount());
    m_down[key].store(true);
    return true;
}

bool KeyState::Release(std::uint32_t key)
{
    if (key >= kKeyCount)
        return false;
    return m_down[key].exchange(false);
}

void KeyState::ReleaseAll()
{
    for (auto& down : m_down)
        down.store(false);
}

bool KeyState::IsKeyDown(std::uint32_t key) const
{
    return key < kKeyCount && m_down[key].load();
}

std::uint32_t KeyState::GetKeyDownTime(std::uint32_t key) const
{
    if (!IsKeyDown(key))
        return 0;
    // Unsigned difference: the tick count may wrap while a key is held.
    return std::max<std::uint32_t>(1, Platform::GetTickCount() - m_downSince[key].load());
}

bool KeyState::AreKeysDown(std::span<const VirtualKeyCode::Enumeration> keys, bool exclusive) const
{
    for (const auto key : keys) {
        if (!IsKeyDown(static_cast<std::uint32_t>(key)))
            return false;
    }
    if (!exclusive)
        return true;
    for (std::uint32_t key = 0; key < kKeyCount; ++key) {
        if (m_down[key].load() && std::find(keys.begin(), keys.end(), static_cast<VirtualKeyCode::Enumeration>(key)) == keys.end())
            return false;
    }
    return true;
}

} // namespace Engine
