#include "platform/kernel/DebugOutput.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace Platform {
namespace {

std::mutex s_mutex;
std::vector<DebugOutputCapture*> s_captures;

bool StderrEnabled()
{
    static const bool enabled = [] {
        const char* value = std::getenv("VERDALUNE_DEBUG_OUTPUT");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

// stderr stays a byte stream (never switched to wide orientation), so the sink writes UTF-8.
std::string EncodeUtf8(std::wstring_view text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wide : text) {
        auto c = static_cast<std::uint32_t>(wide);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace

void OutputDebugString(std::wstring_view text)
{
    std::lock_guard lock(s_mutex);
    for (DebugOutputCapture* capture : s_captures)
        capture->Append(text);
    if (StderrEnabled()) {
        const std::string utf8 = EncodeUtf8(text);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
        std::fflush(stderr);
    }
}

DebugOutputCapture::DebugOutputCapture()
{
    std::lock_guard lock(s_mutex);
    s_captures.push_back(this);
}

DebugOutputCapture::~DebugOutputCapture()
{
    std::lock_guard lock(s_mutex);
    std::erase(s_captures, this);
}

std::wstring DebugOutputCapture::Text() const
{
    std::lock_guard lock(s_mutex);
    return m_text;
}

void DebugOutputCapture::Clear()
{
    std::lock_guard lock(s_mutex);
    m_text.clear();
}

void DebugOutputCapture::Append(std::wstring_view text)
{
    m_text.append(text);
}

} // namespace Platform
