#pragma once

#include <cstdint>
#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace Misc {

class BaseProfil;

// A player option: a value of a fixed type, its default, and the name of the profile variable
// that keeps it. A subclass says in Apply how the value reaches the widgets and the objects
// that use it. The value's text form and the binding to the profiles (reading the value from
// the active profile and writing every change back) come with the profiles.
//
// T is float, std::uint32_t, bool or std::wstring; Profil the profile class (BaseProfil).
template <class T, class Profil>
class ValueManager : public SigSlot::has_slots {
public:
    // (new value, previous value), after every SetValue, also when the value stayed.
    SigSlot::signal2<const T&, const T&> ValueChanged;

    ValueManager(std::wstring variableName, T defaultValue);
    ~ValueManager() override;
    ValueManager(const ValueManager&) = delete;
    ValueManager& operator=(const ValueManager&) = delete;

    const T& GetValue() const { return m_value; }
    const T& GetDefault() const { return m_default; }
    const std::wstring& GetVariableName() const { return m_variableName; }

    // Stores the value, applies it and announces it.
    void SetValue(const T& value);

    virtual void Apply() = 0;

private:
    T m_value;
    T m_default;
    std::wstring m_variableName;
};

extern template class ValueManager<float, BaseProfil>;
extern template class ValueManager<std::uint32_t, BaseProfil>;
extern template class ValueManager<bool, BaseProfil>;
extern template class ValueManager<std::wstring, BaseProfil>;

} // namespace Misc
