#include "engine/engine/foundation/Attribute.h"

#include "engine/engine/foundation/Name.h"

namespace Engine::XML {

Attribute::Attribute(const std::wstring& name)
{
    AddName(name);
}

Attribute Attribute::FromToken(std::wstring_view token)
{
    const auto equals = token.find(L'=');
    std::wstring_view name = token.substr(0, equals);
    std::wstring_view text = equals == std::wstring_view::npos ? std::wstring_view() : token.substr(equals + 1);
    const auto first = name.find_first_not_of(L' ');
    name = first == std::wstring_view::npos ? std::wstring_view() : name.substr(first, name.find_last_not_of(L' ') - first + 1);
    if (text.starts_with(L'"'))
        text.remove_prefix(1);
    if (text.ends_with(L'"'))
        text.remove_suffix(1);
    return Attribute(std::wstring(name), text);
}

std::unique_ptr<Object> Attribute::Clone() const
{
    return std::make_unique<Attribute>(*this);
}

void Attribute::Write(std::wstring& out) const
{
    out.append(GetName()).append(L"=\"").append(GetText()).append(1, L'"');
}

void Attribute::AddName(const std::wstring& name)
{
    AddComponent(std::make_unique<Name>(name, *this));
}

} // namespace Engine::XML
