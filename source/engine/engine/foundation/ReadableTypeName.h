#pragma once
// The names by which messages name types: "class " and the full name with its namespaces,
// template arguments written the same way ("class Engine::TagComponentShared<class
// Misc::BaseProfil>"). The texts are fixed by what the system writes, so they come from an entry
// per type, never from the compiler's type names.

#include <string>
#include <string_view>

namespace Engine {

// Each type that appears in such a message specialises this with
//     static std::wstring Get();
// A type without an entry fails to compile where its name is needed.
template <class T>
struct ReadableTypeName;

// "class Engine::X" and "class A::B" give "class Engine::X<class A::B>"; two closing brackets
// that meet are separated by a blank ("...<class A::B<class C> >").
std::wstring ComposeReadableTemplateName(std::wstring_view templateName, std::wstring_view argumentName);

} // namespace Engine
