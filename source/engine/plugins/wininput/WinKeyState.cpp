/*
 * Keeps a down flag, a pressed flag and two tick stamps for each virtual key, and answers queries
 * by reading them at the moment of the call. The list queries count keys through IsKeyDown and
 * WasPressed, which turn away codes out of range before an array is indexed. Each value is an
 * atomic of its own, so readers need no lock, but a query over several keys is not one snapshot.
 */
#include "engine/plugins/wininput/WinKeyState.h"

#include <algorithm>

#include "platform/kernel/Clock.h"

namespace Input {
namespace {

// Milliseconds since a tick, at least 1. Unsigned difference: the tick count wraps.
std::int32_t Since(std::uint32_t tick)
{
    // A key stamped at 0xFFFFFFF0 and read at tick 0x10 gives 32.
    return static_cast<std::int32_t>(std::max<std::uint32_t>(1, Platform::GetTickCount() - tick));
}

} // namespace

std::int32_t WinKeyState::DownTime(std::uint32_t key) const
{
    return IsKeyDown(key) ? Since(m_downTick[key].load()) : 0;
}

bool WinKeyState::IsAnyKeyDown() const
{
    return CountAllDown() > 0;
}

bool WinKeyState::WasPressed(std::uint32_t key) const
{
    return IsKnown(key) && m_pressed[key].load();
}

bool WinKeyState::AnyPressed() const
{
    return std::any_of(m_pressed.begin(), m_pressed.end(), [](const std::atomic<bool>& flag) { return flag.load(); });
}

std::int32_t WinKeyState::UpTime(std::uint32_t key) const
{
    if (IsKeyDown(key))
        return 0;
    // An unknown key counts as up and is measured from tick 0, and so is a known key that was
    // never released, since m_upTick starts at 0.
    return Since(IsKnown(key) ? m_upTick[key].load() : 0);
}

bool WinKeyState::AreAllKeysUp() const
{
    return CountAllDown() == 0;
}

bool WinKeyState::AreKeysDownOnePressed(Engine::KeyList keys, const bool& exact) const
{
    return AreKeysDown(keys, exact) && CountPressed(keys) > 0;
}

bool WinKeyState::AreKeysDown(Engine::KeyList keys, const bool& exact) const
{
    if (static_cast<std::size_t>(CountDown(keys)) != keys.size())
        return false;
    // With exact, no key outside the list may be down. A key listed twice counts twice in
    // CountDown but once in CountAllDown, so {A, A} fails here while only A is held.
    return !exact || CountAllDown() == keys.size();
}

bool WinKeyState::AreKeysUp(Engine::KeyList keys, const bool& exact) const
{
    if (static_cast<std::size_t>(CountUp(keys)) != keys.size())
        return false;
    // With 3 of the 256 keys down, exact needs a list of 253 keys.
    return !exact || kCount - CountAllDown() == keys.size();
}

std::int32_t WinKeyState::CountPressed(Engine::KeyList keys) const
{
    return static_cast<std::int32_t>(std::count_if(keys.begin(), keys.end(), [&](auto key) {
        return WasPressed(static_cast<std::uint32_t>(key));
    }));
}

std::int32_t WinKeyState::CountDown(Engine::KeyList keys) const
{
    return static_cast<std::int32_t>(std::count_if(keys.begin(), keys.end(), [&](auto key) {
        return IsKeyDown(static_cast<std::uint32_t>(key));
    }));
}

std::int32_t WinKeyState::CountUp(Engine::KeyList keys) const
{
    return static_cast<std::int32_t>(keys.size()) - CountDown(keys);
}

bool WinKeyState::IsKeyDown(std::uint32_t key) const
{
    return IsKnown(key) && m_down[key].load();
}

void WinKeyState::Press(std::uint32_t key)
{
    if (!IsKnown(key))
        return;
    // The tick goes in before the down flag, so a thread that sees the key down reads this press's
    // tick in DownTime. Release keeps the same order for UpTime.
    m_downTick[key].store(Platform::GetTickCount());
    m_pressed[key].store(true);
    m_down[key].store(true);
}

void WinKeyState::Release(std::uint32_t key)
{
    if (!IsKnown(key))
        return;
    m_upTick[key].store(Platform::GetTickCount());
    m_pressed[key].store(false);
    m_down[key].store(false);
}

void WinKeyState::SetPressed(std::uint32_t key, bool pressed)
{
    if (IsKnown(key))
        m_pressed[key].store(pressed);
}

void WinKeyState::ClearDown(std::uint32_t key)
{
    if (IsKnown(key))
        m_down[key].store(false);
}

void WinKeyState::ClearPressed()
{
    for (auto& flag : m_pressed)
        flag.store(false);
}

std::size_t WinKeyState::CountAllDown() const
{
    return static_cast<std::size_t>(
        std::count_if(m_down.begin(), m_down.end(), [](const std::atomic<bool>& flag) { return flag.load(); }));
}

} // namespace Input
