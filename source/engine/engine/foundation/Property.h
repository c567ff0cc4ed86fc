#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/ValueText.h"

namespace Engine::XML {

// One unnamed text value of a node.
class Property : public Object {
public:
    Property() = default;
    explicit Property(std::wstring text);
    // The number's digits in the radix, 2 to 36, with lower-case letters past 9. Another radix
    // has no digits and gives an empty text.
    Property(std::uint32_t number, int radix);

    std::unique_ptr<Object> Clone() const override;

    // Appends the value in node-file form: a double quote, '|', the text, '|', a double quote.
    virtual void Write(std::wstring& out) const;

    const std::wstring& GetText() const { return m_text; }
    void SetText(std::wstring text) { m_text = std::move(text); }

    template <class T>
    void GetValue(T& value) const
    {
        FromText(m_text, value);
    }
    template <class T>
    T GetValue() const
    {
        T value{};
        FromText(m_text, value);
        return value;
    }
    template <class T>
    void SetValue(const T& value)
    {
        m_text = ToText(value);
    }

private:
    std::wstring m_text;
};

} // namespace Engine::XML
