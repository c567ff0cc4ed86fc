#pragma once
// The fuzz targets: each reader of outside data has one, a function that takes any bytes. Built
// with clang and libFuzzer, one executable per target searches for inputs that crash a reader
// or break its bounds; built with the normal compiler, one test executable replays the inputs
// kept under corpus/ and regressions/ (see README.md).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Fuzz {

using Bytes = std::span<const std::uint8_t>;
using TargetFunction = void (*)(Bytes input);

struct Target {
    std::string name;
    TargetFunction run;
};

// A target file registers itself with a namespace-scope object: const Fuzz::Registration r{"name", Run};
struct Registration {
    Registration(std::string name, TargetFunction run);
};

// Every registered target, in registration order.
const std::vector<Target>& Targets();

// Done once per process before the first input: the log keeps making its lines (their
// formatting is part of every reader) but writes none to the console.
void Prepare();
// Puts the console switches back after an input that may have changed them.
void QuietConsole();

// The input as text in a Windows code page, as the engine converts bytes (65001: UTF-8,
// malformed bytes becoming U+FFFD; 0: the ANSI code page, every byte a character).
std::wstring Text(Bytes input, std::uint32_t codePage);

// The input cut at every occurrence of the separator.
std::vector<Bytes> Split(Bytes input, std::string_view separator);

// A failed expectation of a target: reported and aborted, so both libFuzzer and the replay
// test see it.
[[noreturn]] void Fail(const char* what);
inline void Check(bool holds, const char* what)
{
    if (!holds)
        Fail(what);
}

} // namespace Fuzz
