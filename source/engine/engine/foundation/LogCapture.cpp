#include "engine/engine/foundation/LogCapture.h"

#include <mutex>

namespace Engine {
namespace {

std::mutex s_mutex;
std::vector<LogCapture*> s_captures;

} // namespace

LogCapture::LogCapture()
{
    std::lock_guard lock(s_mutex);
    s_captures.push_back(this);
}

LogCapture::~LogCapture()
{
    std::lock_guard lock(s_mutex);
    std::erase(s_captures, this);
}

std::vector<std::wstring> LogCapture::Lines() const
{
    std::lock_guard lock(s_mutex);
    return m_lines;
}

void LogCapture::Clear()
{
    std::lock_guard lock(s_mutex);
    m_lines.clear();
}

void LogCapture::Deliver(std::wstring_view line)
{
    std::lock_guard lock(s_mutex);
    for (LogCapture* capture : s_captures)
        capture->m_lines.emplace_back(line);
}

} // namespace Engine
