#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/engine/foundation/SigSlot.h"

namespace Engine {
class GUICheckBoxButton;
}

namespace Misc {

class BaseProfil;
template <class T>
class ProfilManager;

// A player option: a value of a fixed type, its default, and the name of the profile variable
// that keeps it. Every SetValue writes the value's text into the active profile, applies the
// value (the subclass's Apply: widgets, sound, game options) and announces it. Bound to a
// profile manager, the option follows the active profile: it reloads its value when another
// profile becomes active, and writes its default into a profile that lacks the variable.
//
// Applying may move a widget that answers with a nested SetValue (a slider that clamps or snaps
// the value, a check box that changes): the widgets stop that cycle themselves, since a check
// box signals only a change and a slider ignores changes of 1e-4 or less.
//
// T is float, std::uint32_t, bool or std::wstring; Profil the profile class (BaseProfil).
// Main thread, or the update step: what a widget chooses on the input loop's worker waits for
// the update step (SetValueFromWidget).
template <class T, class Profil>
class ValueManager : public SigSlot::has_slots {
public:
    using Manager = ProfilManager<Profil>;
    using ProfilPtr = std::shared_ptr<BaseProfil>;

    // (new value, previous value), after every SetValue, also when the value stayed.
    SigSlot::signal2<const T&, const T&> ValueChanged;

    ValueManager(std::wstring variableName, T defaultValue);
    ~ValueManager() override;
    ValueManager(const ValueManager&) = delete;
    ValueManager& operator=(const ValueManager&) = delete;

    const T& GetValue() const { return m_value; }
    const T& GetDefault() const { return m_default; }
    const std::wstring& GetVariableName() const { return m_variableName; }
    const std::shared_ptr<Manager>& GetProfilManager() const { return m_profilManager; }

    // Stores the value, writes it into the active profile, applies it and announces it, also
    // when it is the value held already.
    void SetValue(const T& value);

    // Follows the manager's active profile from now on (none: follows nothing) and takes the
    // active profile's value at once, or the default when there is no active profile or it
    // lacks the variable.
    void SetProfilManager(std::shared_ptr<Manager> manager);

    // The value's text in a profile: floats with up to 6 significant digits ("50", "0.5"),
    // numbers in decimal, bools as "1" and "0", texts as they are.
    virtual std::wstring ToString(const T& value) const;
    // The value a profile's text stands for. A text that does not read as a value of the type
    // (a hand-edited profile file) gives the default; a text value is its first blank-delimited
    // word.
    virtual T FromString(const std::wstring& text) const;

    virtual void Apply() = 0;

    // Slot of the profile manager's ActiveProfilChanged (new, previous): the new profile's
    // value, or the default. Returns 0.
    int OnActiveProfilChanged(ProfilPtr profil, ProfilPtr previous);
    // Slot of a check box's signalChanged: a bool option takes the box's state; the other kinds
    // have no box. Returns 0.
    int OnCheckBoxChanged(Engine::GUICheckBoxButton& box, bool ticked);

protected:
    // Sets the value without writing, applying or announcing it (taken from a widget).
    void SetValueQuietly(const T& value) { m_value = value; }
    // A value a widget chose. The widgets answer the input loop: with the loops on workers the
    // value waits for the next update step, which sets it (profile, apply, announcement) under
    // the GUI's frame lock, where the rest of the game's state changes; of the values chosen
    // meanwhile only the latest counts, so a dragged slider is never moved back. At once while
    // the loops share one thread.
    void SetValueFromWidget(const T& value);
    // The profile's value, or the default when it is empty or lacks the variable.
    T ValueOf(const ProfilPtr& profil) const;

private:
    // The widget's value waiting for the update step, shared with the step's work; the owner is
    // cleared when the option goes. Taken after the GUI's frame lock.
    struct WidgetValue {
        std::recursive_mutex lock;
        std::optional<T> value;
        ValueManager* owner = nullptr;
    };
    static void ApplyWidgetValue(WidgetValue& widget);

    T m_value;
    T m_default;
    std::wstring m_variableName;
    std::shared_ptr<Manager> m_profilManager;
    std::shared_ptr<WidgetValue> m_widgetValue = std::make_shared<WidgetValue>();
};

extern template class ValueManager<float, BaseProfil>;
extern template class ValueManager<std::uint32_t, BaseProfil>;
extern template class ValueManager<bool, BaseProfil>;
extern template class ValueManager<std::wstring, BaseProfil>;

} // namespace Misc
