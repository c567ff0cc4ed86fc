#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine/foundation/EnumNames.h"
#include "engine/engine/rendering/TextureFormat.h"

namespace Engine {

namespace XML {
class Node;
}

// Which of render resolution and window size follows the other (a bit set; SYNC is both).
struct RendererWindowDependency : EnumNames<RendererWindowDependency> {
    ENGINE_ENUM_MEMBERS(NONE = 0, R_TAKE_W = 1, W_TAKE_R = 2, SYNC = 3);
};

// The keys the display orders its mode list by.
struct DisplayModeKey : EnumNames<DisplayModeKey> {
    ENGINE_ENUM_MEMBERS(RESOLUTION, FORMAT, REFRESH_RATE);
};

// One adapter mode: render resolution, back buffer format and refresh rate.
class DisplayMode {
public:
    DisplayMode() = default;
    DisplayMode(std::int32_t width, std::int32_t height, TextureFormat::Enumeration format = TextureFormat::UNKNOWN,
                double refreshRate = 0.0);
    DisplayMode(const DisplayMode&) = default;
    DisplayMode& operator=(const DisplayMode&) = default;
    virtual ~DisplayMode();

    // The base part only, whatever the object is.
    virtual std::unique_ptr<DisplayMode> Clone() const;
    // "RESOLUTION" (one number sets both, an empty text gives 0 x 0), "FORMAT", "REFRESH_RATE";
    // a missing attribute leaves its field alone.
    virtual void Load(const XML::Node& node);
    // Appends "RESOLUTION", "FORMAT", "REFRESH_RATE".
    virtual void Save(XML::Node& node) const;

    // Equal in all four fields, the refresh rate compared exactly.
    bool SameMode(const DisplayMode& other) const;
    friend bool operator==(const DisplayMode& a, const DisplayMode& b) { return a.SameMode(b); }

    std::int32_t width = 1024;
    std::int32_t height = 768;
    TextureFormat::Enumeration format = TextureFormat::UNKNOWN;
    double refreshRate = 0.0;
};

// The mode in use: the adapter mode plus the window around it, the ratios that map window pixels
// to render pixels and the rule that keeps window size and render resolution in step.
class DisplayModeFullscreen : public DisplayMode {
public:
    DisplayModeFullscreen();
    explicit DisplayModeFullscreen(const DisplayMode& mode);

    // The base keys, then "WINDOW_SIZE", "FULLSCREEN", "RENDERER_WINDOW_DEPEDENCY"; the ratios are
    // recomputed afterwards. The physical size is never read.
    void Load(const XML::Node& node) override;
    // The base keys, then "WINDOW_SIZE", "FULLSCREEN", "RENDERER_WINDOW_DEPEDENCY".
    void Save(XML::Node& node) const override;

    // Either one moves the other as far as the dependency says, then recomputes the ratios.
    void SetWindowSize(std::int32_t width, std::int32_t height);
    void SetRenderResolution(std::int32_t width, std::int32_t height);
    void SetPhysicalWindowSize(std::int32_t width, std::int32_t height);
    // All eight ratios from the three sizes as they stand.
    void RecomputeRatios();

    // Six lines for the log.
    std::wstring GetDescription() const;

    bool fullscreen = true;
    std::int32_t windowWidth = 1024;
    std::int32_t windowHeight = 768;
    float windowToRenderX = 1.0f;
    float windowToRenderY = 1.0f;
    float renderToWindowX = 1.0f;
    float renderToWindowY = 1.0f;
    std::int32_t physicalWidth = 1024;
    std::int32_t physicalHeight = 768;
    float physicalToRenderX = 1.0f;
    float physicalToRenderY = 1.0f;
    float renderToPhysicalX = 1.0f;
    float renderToPhysicalY = 1.0f;
    RendererWindowDependency::Enumeration dependency = RendererWindowDependency::SYNC;
};

// "<width> <height>"; one number sets both, an empty text gives 0 x 0. False when the text does
// not start with a number (the values are left alone then).
bool ReadSizeText(const std::wstring& text, std::int32_t& width, std::int32_t& height);
std::wstring SizeText(std::int32_t width, std::int32_t height);

} // namespace Engine
