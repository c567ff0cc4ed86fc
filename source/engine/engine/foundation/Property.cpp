#include "engine/engine/foundation/Property.h"

namespace Engine::XML {

Property::Property(std::wstring text)
    : m_text(std::move(text))
{
}

Property::Property(std::uint32_t number, int radix)
{
    if (radix < 2 || radix > 36)
        return;
    constexpr wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
    const auto base = static_cast<std::uint32_t>(radix);
    do {
        m_text.insert(m_text.begin(), kDigits[number % base]);
        number /= base;
    } while (number != 0);
}

std::unique_ptr<Object> Property::Clone() const
{
    return std::make_unique<Property>(*this);
}

void Property::Write(std::wstring& out) const
{
    out.append(L"\"|").append(m_text).append(L"|\"");
}

} // namespace Engine::XML
