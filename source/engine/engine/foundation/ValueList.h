#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine/foundation/Property.h"

namespace Engine::XML {

// Several values kept in one text, separated by one delimiter. Empty pieces are dropped when the
// text is split ("a,,b," holds a and b), so joining never writes them back.
class ValueList {
public:
    // Over a copy of the text: the source is never written.
    ValueList(std::wstring_view text, wchar_t delimiter);
    // Bound to the property: destroying the list writes the joined values back into it.
    ValueList(Property& property, wchar_t delimiter);
    ValueList(const ValueList&) = delete;
    ValueList& operator=(const ValueList&) = delete;
    ~ValueList();

    // The values joined by the delimiter, stored into the list's text or the bound property.
    const std::wstring& Join();

    std::size_t Size() const { return m_values.size(); }
    // Null past the end.
    Property* At(std::size_t index);
    const Property* At(std::size_t index) const;

    std::vector<std::wstring> ToStrings() const;
    void Assign(const std::vector<std::wstring>& values);

    // Fills every position of `out`: the value there when it exists; past the end 0 when
    // zeroMissing is set, else the last value read (0 when none was).
    void GetFloats(std::span<float> out, bool zeroMissing) const;
    void GetInts(std::span<std::int32_t> out, bool zeroMissing) const;
    // Positions past the end read 0.
    void GetULongs(std::span<std::uint32_t> out) const;
    void SetFloats(std::span<const float> values);

private:
    void Split(std::wstring_view text);

    std::vector<Property> m_values;
    wchar_t m_delimiter;
    std::wstring m_text;
    Property* m_bound = nullptr;
};

} // namespace Engine::XML
