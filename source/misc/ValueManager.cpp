#include "misc/ValueManager.h"

#include <locale>
#include <sstream>
#include <type_traits>
#include <utility>

#include "engine/engine/foundation/LoopChanges.h"
#include "misc/BaseProfil.h"
#include "misc/OptionWindow.h"
#include "misc/ProfilManager.h"

namespace Misc {
namespace {

// The text forms, read and written in the classic locale. A reader answers false for a text
// that is no value of its type.
std::wstring Write(float value)
{
    std::wostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}

std::wstring Write(std::uint32_t value) { return std::to_wstring(value); }

std::wstring Write(bool value) { return value ? L"1" : L"0"; }

std::wstring Write(const std::wstring& value) { return value; }

// A number the stream reads from the start of the text (leading blanks skipped); an overflow
// fails the read.
template <class N>
bool ReadNumber(const std::wstring& text, N& value)
{
    std::wistringstream stream(text);
    stream.imbue(std::locale::classic());
    N read{};
    if (!(stream >> read))
        return false;
    value = read;
    return true;
}

bool Read(const std::wstring& text, float& value) { return ReadNumber(text, value); }

bool Read(const std::wstring& text, std::uint32_t& value)
{
    // The stream would take "-1" as the largest number.
    const std::size_t first = text.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos || text[first] == L'-')
        return false;
    return ReadNumber(text, value);
}

bool Read(const std::wstring& text, bool& value)
{
    std::int32_t number = 0;
    if (!ReadNumber(text, number) || (number != 0 && number != 1))
        return false;
    value = number == 1;
    return true;
}

bool Read(const std::wstring& text, std::wstring& value)
{
    std::wistringstream stream(text);
    std::wstring word;
    if (!(stream >> word))
        return false;
    value = std::move(word);
    return true;
}

} // namespace

template <class T, class Profil>
ValueManager<T, Profil>::ValueManager(std::wstring variableName, T defaultValue)
    : m_value(defaultValue)
    , m_default(std::move(defaultValue))
    , m_variableName(std::move(variableName))
{
    m_widgetValue->owner = this;
}

template <class T, class Profil>
ValueManager<T, Profil>::~ValueManager()
{
    {
        std::lock_guard guard(m_widgetValue->lock);
        m_widgetValue->owner = nullptr;
    }
    disconnect_all();
}

template <class T, class Profil>
void ValueManager<T, Profil>::SetValueFromWidget(const T& value)
{
    if (!Engine::LoopChanges::IsDeferred()) {
        SetValue(value);
        return;
    }
    {
        std::lock_guard guard(m_widgetValue->lock);
        const bool waiting = m_widgetValue->value.has_value();
        m_widgetValue->value = value;
        if (waiting)
            return;
    }
    Engine::LoopChanges::Update().Post([widget = m_widgetValue] { ApplyWidgetValue(*widget); });
}

template <class T, class Profil>
void ValueManager<T, Profil>::ApplyWidgetValue(WidgetValue& widget)
{
    // The frame lock first, as the input loop's routing takes it before it reaches the widget.
    const OptionWindowsLock frame;
    std::lock_guard guard(widget.lock);
    if (widget.owner == nullptr || !widget.value)
        return;
    const T value = std::move(*widget.value);
    widget.value.reset();
    // A widget's answer to the apply (a slider that snaps) comes back here on this thread and
    // waits for the next step.
    widget.owner->SetValue(value);
}

template <class T, class Profil>
std::wstring ValueManager<T, Profil>::ToString(const T& value) const
{
    return Write(value);
}

template <class T, class Profil>
T ValueManager<T, Profil>::FromString(const std::wstring& text) const
{
    T value = m_default;
    Read(text, value);
    return value;
}

template <class T, class Profil>
void ValueManager<T, Profil>::SetValue(const T& value)
{
    const T previous = std::exchange(m_value, value);
    if (m_profilManager) {
        if (const ProfilPtr active = m_profilManager->GetActiveProfil())
            active->SetVariable(m_variableName, ToString(m_value));
    }
    Apply();
    // Apply may have replaced the value through a nested SetValue; slots may set it again.
    const T current = m_value;
    ValueChanged.emit(current, previous);
}

template <class T, class Profil>
T ValueManager<T, Profil>::ValueOf(const ProfilPtr& profil) const
{
    if (!profil)
        return m_default;
    const auto& variables = profil->GetVariables();
    const auto found = variables.find(m_variableName);
    return found != variables.end() ? FromString(found->second) : m_default;
}

template <class T, class Profil>
void ValueManager<T, Profil>::SetProfilManager(std::shared_ptr<Manager> manager)
{
    if (m_profilManager)
        m_profilManager->ActiveProfilChanged.disconnect(this);
    m_profilManager = std::move(manager);
    if (!m_profilManager)
        return;
    m_profilManager->ActiveProfilChanged.connect(this, &ValueManager::OnActiveProfilChanged, SigSlot::kDefaultPriority);
    SetValue(ValueOf(m_profilManager->GetActiveProfil()));
}

template <class T, class Profil>
int ValueManager<T, Profil>::OnActiveProfilChanged(ProfilPtr profil, ProfilPtr)
{
    SetValue(ValueOf(profil));
    return 0;
}

template <class T, class Profil>
int ValueManager<T, Profil>::OnCheckBoxChanged(Engine::GUICheckBoxButton&, bool ticked)
{
    if constexpr (std::is_same_v<T, bool>)
        SetValueFromWidget(ticked);
    return 0;
}

template class ValueManager<float, BaseProfil>;
template class ValueManager<std::uint32_t, BaseProfil>;
template class ValueManager<bool, BaseProfil>;
template class ValueManager<std::wstring, BaseProfil>;

} // namespace Misc
