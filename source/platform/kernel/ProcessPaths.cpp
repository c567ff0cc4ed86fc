#include "platform/kernel/ProcessPaths.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/kernel/PathConversion.h"

namespace Platform {

std::wstring GetModuleFileName()
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink truncates silently; a result that fills the buffer may have been cut.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return PosixToWindowsPath(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring GetCurrentDirectory()
{
    std::string buffer(256, '\0');
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return PosixToWindowsPath(buffer);
}

} // namespace Platform
