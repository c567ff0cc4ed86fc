#pragma once

#include <atomic>
#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

class InputBaseParams;

// What every input plug-in (mouse, key, joystick) offers the input manager; its name is its key
// in the manager.
//
// Each plug-in sends its events on one of two banks of signals and, for mouse and keys, keeps
// one state per bank: bank 0 normally, bank 1 while the debug console takes the input, so that
// the game does not see what is typed there.
class IInput : public NamedObject {
public:
    // params: the input manager's settings, which outlive the plug-in; may be null in tests.
    IInput(const std::wstring& name, InputBaseParams* params);
    ~IInput() override;

    // May be called more than once.
    virtual bool Init() = 0;
    // The input step; elapsed seconds.
    virtual void Update(const float& elapsed);
    virtual void Reset();
    // false: bank 0, true: bank 1. Later events go to that bank.
    virtual void SetBank(bool bank);

    bool GetBank() const { return m_bank.load(); }
    bool IsInitialised() const { return m_initialised.load(); }
    InputBaseParams* GetParams() const { return m_params; }

protected:
    void SetInitialised(bool initialised) { m_initialised.store(initialised); }

private:
    InputBaseParams* m_params;
    // Set on the thread that pumps the window, read where the plug-in processes its events.
    std::atomic<bool> m_bank{false};
    std::atomic<bool> m_initialised{false};
};

} // namespace Engine
