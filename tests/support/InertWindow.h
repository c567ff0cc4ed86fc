#pragma once
// Engine windows for tests that need one but no native window: each call succeeds and does
// nothing. Tests derive from InertWindow and override what they watch or fake.

#include <string>

#include "engine/engine/rendering/DisplayBaseParams.h"
#include "engine/engine/rendering/IWindow.h"

namespace TestSupport {

class InertWindow : public Engine::IWindow {
public:
    explicit InertWindow(const std::wstring& name, Engine::DisplayBaseParams* params = nullptr)
        : IWindow(name, params)
    {
    }
    bool Init() override
    {
        SetInitialised(true);
        return true;
    }
    bool ApplySettings() override { return true; }
    void Show(bool) override {}
    void SetTitle(const std::wstring&) override {}
    // The window size the display asks for; without display settings the size stays as given.
    cml::vector2i& GetClientSize(cml::vector2i& size) override
    {
        if (const Engine::DisplayBaseParams* params = GetDisplayParams())
            size = cml::vector2i(params->actualMode.windowWidth, params->actualMode.windowHeight);
        return size;
    }
    Handle GetHandle() override { return nullptr; }
    bool ProcessMessages(std::uint32_t&) override { return true; }
};

// A window that opens at 800 x 600 and does nothing else.
class IdleWindow final : public InertWindow {
public:
    IdleWindow()
        : InertWindow(L"IdleWindow")
    {
    }
    cml::vector2i& GetClientSize(cml::vector2i& size) override { return size = cml::vector2i(800, 600); }
};

} // namespace TestSupport
