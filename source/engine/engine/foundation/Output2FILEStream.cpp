#include "engine/engine/foundation/Output2FILEStream.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/kernel/CodePage.h"
#include "platform/kernel/PathConversion.h"

namespace Engine {
namespace {

std::mutex s_sharedFilesMutex;

} // namespace

Output2FILEStream::Output2FILEStream(std::wstring_view path)
{
    const std::optional<std::string> posixPath = Platform::WindowsToPosixPath(path);
    if (posixPath && !posixPath->empty())
        m_file.reset(std::fopen(posixPath->c_str(), "w"));
}

void Output2FILEStream::Output(std::wstring_view line)
{
    if (!m_file)
        return;
    // UTF-8 holds every character a line can carry; a narrower code page would lose names.
    const std::optional<std::string> bytes = Platform::WideCharToMultiByte(Platform::CP_UTF8, line);
    if (!bytes)
        return;
    std::fwrite(bytes->data(), 1, bytes->size(), m_file.get());
    std::fflush(m_file.get());
}

Output2FILEStream& SharedLogFile(std::wstring_view path)
{
    // Never destroyed: a static destroyed after this map could otherwise log into freed files.
    static auto* const files = new std::map<std::wstring, std::unique_ptr<Output2FILEStream>, std::less<>>;
    std::lock_guard lock(s_sharedFilesMutex);
    auto found = files->find(path);
    if (found == files->end())
        found = files->emplace(std::wstring(path), std::make_unique<Output2FILEStream>(path)).first;
    return *found->second;
}

} // namespace Engine
