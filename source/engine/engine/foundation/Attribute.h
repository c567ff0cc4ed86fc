#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/engine/foundation/Property.h"

namespace Engine::XML {

// A named text value of a node; the name is its Engine::Name component.
class Attribute : public Property {
public:
    explicit Attribute(const std::wstring& name);
    // The text is the value in its text form (ValueText.h); a text stays as it is.
    template <class T>
    Attribute(const std::wstring& name, const T& value)
        : Property(ToText(value))
    {
        AddName(name);
    }

    // From an attribute as a node file writes it: the name is what precedes the first '=',
    // trimmed of blanks at both ends; the text is the rest without one double quote at each end.
    static Attribute FromToken(std::wstring_view token);

    std::unique_ptr<Object> Clone() const override;

    // Appends name="text".
    void Write(std::wstring& out) const override;

private:
    void AddName(const std::wstring& name);
};

} // namespace Engine::XML
