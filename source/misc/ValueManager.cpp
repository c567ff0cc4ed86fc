#include "misc/ValueManager.h"

#include <utility>

namespace Misc {

template <class T, class Profil>
ValueManager<T, Profil>::ValueManager(std::wstring variableName, T defaultValue)
    : m_value(defaultValue)
    , m_default(std::move(defaultValue))
    , m_variableName(std::move(variableName))
{
}

template <class T, class Profil>
ValueManager<T, Profil>::~ValueManager()
{
    disconnect_all();
}

template <class T, class Profil>
void ValueManager<T, Profil>::SetValue(const T& value)
{
    const T previous = std::exchange(m_value, value);
    Apply();
    const T current = m_value;
    ValueChanged.emit(current, previous);
}

template class ValueManager<float, BaseProfil>;
template class ValueManager<std::uint32_t, BaseProfil>;
template class ValueManager<bool, BaseProfil>;
template class ValueManager<std::wstring, BaseProfil>;

} // namespace Misc
