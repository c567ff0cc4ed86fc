#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/VirtualKeyCode.h"

namespace Engine {

using KeyList = std::span<const VirtualKeyCode::Enumeration>;

// What a key plug-in knows about the keys of one bank, to be asked at any time. Key codes run
// from 0 to 255; a code outside reads as a key that is up and was never pressed. Written by the
// plug-in while it processes an event, read from the input step as well, so the fields are
// atomic.
class KeyState : public Object {
public:
    static constexpr std::uint32_t kNoKey = VirtualKeyCode::VKC_NULLPTR;

    KeyState();
    KeyState(const KeyState&) = delete;
    KeyState& operator=(const KeyState&) = delete;
    ~KeyState() override;

    // Milliseconds since the key went down; 0 while it is up.
    virtual std::int32_t DownTime(std::uint32_t key) const = 0;
    virtual bool IsAnyKeyDown() const = 0;
    // The key went down (a first press, no repeat) in the current pass.
    virtual bool WasPressed(std::uint32_t key) const = 0;
    virtual bool AnyPressed() const = 0;
    // Milliseconds since the key went up; 0 while it is down.
    virtual std::int32_t UpTime(std::uint32_t key) const = 0;
    virtual bool AreAllKeysUp() const = 0;
    // Every listed key down and one of them pressed; with exact also no other key down.
    virtual bool AreKeysDownOnePressed(KeyList keys, const bool& exact) const = 0;
    virtual bool AreKeysDown(KeyList keys, const bool& exact) const = 0;
    // No listed key down; with exact also as many keys up as listed.
    virtual bool AreKeysUp(KeyList keys, const bool& exact) const = 0;
    virtual std::int32_t CountPressed(KeyList keys) const = 0;
    virtual std::int32_t CountDown(KeyList keys) const = 0;

    // The character of the last KeyTyped event; 0 for none.
    wchar_t GetLastTypedCharacter() const { return m_lastTypedCharacter.load(); }
    void SetLastTypedCharacter(wchar_t character) { m_lastTypedCharacter.store(character); }
    // The key of the last key-down message, repeats included; kNoKey for none.
    std::uint32_t GetLastKey() const { return m_lastKey.load(); }
    void SetLastKey(std::uint32_t key) { m_lastKey.store(key); }
    // Text entry mode.
    bool IsVirtualKeyboard() const { return m_virtualKeyboard.load(); }
    void SetVirtualKeyboard(bool on) { m_virtualKeyboard.store(on); }

private:
    std::atomic<wchar_t> m_lastTypedCharacter{0};
    std::atomic<std::uint32_t> m_lastKey{kNoKey};
    std::atomic<bool> m_virtualKeyboard{false};
};

} // namespace Engine
