#pragma once
// A window message as a test records it: the message and its two parameters, compared whole and
// printed in hex when a comparison fails.

#include <cstdint>
#include <ostream>

namespace TestSupport {

struct RecordedMessage {
    std::uint32_t message;
    std::uint32_t wParam;
    std::int32_t lParam;

    friend bool operator==(const RecordedMessage&, const RecordedMessage&) = default;
    friend void PrintTo(const RecordedMessage& m, std::ostream* out)
    {
        *out << "{0x" << std::hex << m.message << ", 0x" << m.wParam << ", 0x" << m.lParam << "}";
    }
};

} // namespace TestSupport
