#include "platform/window/Window.h"

#include "platform/window/HeadlessWindow.h"
#include "platform/window/InputScript.h"

namespace Platform {

std::unique_ptr<Window> CreateWindow(const WindowDescription& description)
{
    return std::make_unique<HeadlessWindow>(description, LoadInputScriptFromEnvironment());
}

} // namespace Platform
