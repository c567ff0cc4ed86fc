/*
 * Keeps window classes in a map by name, behind one mutex, and makes windows from them.
 * CreateWindowEx copies the procedure and style out of the entry, so a window already made does
 * not depend on its class staying registered.
 */
#include "platform/window/WindowClass.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/kernel/LastError.h"

namespace Platform {
namespace {

std::mutex s_classesLock;
std::map<std::wstring, WindowClass> s_classes;

} // namespace

bool RegisterClassEx(const WindowClass& windowClass)
{
    if (windowClass.name.empty() || windowClass.procedure == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::lock_guard guard(s_classesLock);
    if (!s_classes.try_emplace(windowClass.name, windowClass).second) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return false;
    }
    return true;
}

bool UnregisterClass(const std::wstring& name)
{
    std::lock_guard guard(s_classesLock);
    if (s_classes.erase(name) == 0) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    return true;
}

bool IsClassRegistered(const std::wstring& name)
{
    std::lock_guard guard(s_classesLock);
    return s_classes.contains(name);
}

std::unique_ptr<Window> CreateWindowEx(std::uint32_t, const std::wstring& className, const std::wstring& title,
                                       std::uint32_t style, std::int32_t x, std::int32_t y, std::int32_t width,
                                       std::int32_t height)
{
    WindowProcedure procedure = nullptr;
    std::uint32_t classStyle = 0;
    {
        // The lock ends with this block: the procedure runs during WM_CREATE below and may call
        // the class functions, which would lock the same non-recursive mutex again.
        std::lock_guard guard(s_classesLock);
        const auto found = s_classes.find(className);
        if (found == s_classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        procedure = found->second.procedure;
        classStyle = found->second.style;
    }
    WindowRect frame;
    // From an empty rectangle the result is the frame alone: WS_OVERLAPPEDWINDOW gives 16 by 39,
    // so an outer 800 by 600 leaves a client area of 784 by 561.
    AdjustWindowRect(frame, style, false);
    WindowDescription description;
    description.title = title;
    // Clamped before the cast, as a negative size would wrap to a huge unsigned one.
    description.width = static_cast<std::uint32_t>(std::max(0, width - frame.Width()));
    description.height = static_cast<std::uint32_t>(std::max(0, height - frame.Height()));
    std::unique_ptr<Window> window = CreateWindow(description);
    if (!window) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    window->SetStyle(style);
    window->SetClassStyle(classStyle);
    window->SetPosition(WindowPoint{x, y});
    window->SetProcedure(procedure);
    window->SendMessage(WM_CREATE, 0, 0);
    return window;
}

} // namespace Platform
