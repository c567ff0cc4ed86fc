#pragma once

#include <atomic>
#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

// What every input plug-in (key, mouse, joystick) offers the input manager. Its name is shown
// by the statistics overlay.
//
// Each plug-in sends its events on one of two banks of signals: bank 0 normally, bank 1 while
// the debug console takes the input, so that the game does not see what is typed there.
class IInputPlugin : public NamedObject {
public:
    static constexpr int kBankCount = 2;

    explicit IInputPlugin(const std::wstring& name);
    ~IInputPlugin() override;

    virtual bool Init() = 0;
    // The input step.
    virtual void Update(const float& step);
    // Routes all further events to that bank; a number other than 0 and 1 is ignored.
    virtual void SelectBank(int bank);
    int GetSelectedBank() const { return m_bank.load(); }

private:
    std::atomic<int> m_bank{0};
};

} // namespace Engine
