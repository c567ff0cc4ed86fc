#include "platform/kernel/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/kernel/internal/Utf8.h"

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

} // namespace

void OutputDebugString(std::wstring_view text)
{
    std::lock_guard lock(s_mutex);
    for (DebugOutputCapture* capture : s_captures)
        capture->Append(text);
    if (StderrEnabled()) {
        // stderr stays a byte stream (never switched to wide orientation), so the sink writes UTF-8.
        const std::string utf8 = Internal::EncodeUtf8(text, Internal::Utf8Escapes::Replace);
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
