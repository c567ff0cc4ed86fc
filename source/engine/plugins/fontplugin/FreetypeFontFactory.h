#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/text/IFontFactory.h"

struct FT_LibraryRec_;

namespace Engine {
class DisplayModeFullscreen;
class Texture2D;
} // namespace Engine

namespace Font {

// The font factory that renders glyphs with FreeType into glyph pages: square ARGB textures
// shared by all its fonts, each with a rectangle packer. Configured from the "FONT_FACTORY"
// node named "FT_FONT_FACTORY".
//
// Pages live on the factory's list until a font's setting change releases them (ReleasePages,
// announced to every font) or a display mode change removes them all. The page list has a lock
// of its own: fonts add pages while they render glyphs.
class FreetypeFontFactory final : public Engine::IFontFactory, public SigSlot::has_slots {
public:
    using Pages = std::vector<std::shared_ptr<Engine::Texture2D>>;

    // Bounds on what a font file may ask for, so one glyph's cost stays bounded; a file asking
    // for more is cut (logged).
    static constexpr std::uint32_t kMinTextureSize = 16;
    static constexpr std::uint32_t kMaxTextureSize = 4096;
    static constexpr std::uint32_t kMaxDistanceFieldSize = 16;
    static constexpr std::uint32_t kMaxMultiplier = 8;

    // Makes the FreeType library; connects to the display's mode changes (first of all
    // listeners) and the renderer's destruction when the engine has them.
    FreetypeFontFactory();
    ~FreetypeFontFactory() override;

    // "RECREATE_ALL_GLYPHS", "TEXTURE_SIZE", "DISTFIELD_SIZE", "MULTIPLIKATOR" (0 counts as
    // 1), "MIN_INTENSITY", "CREATE_DISTFIELD", each where present.
    void LoadFactory(const Engine::XML::Node& node) override;
    Engine::IFont* CreateFont(const std::wstring& name) override;
    Engine::IFont* CreateFont(const Engine::XML::Node& node) override;

    // A new cleared page of the texture size with a packer over it, on the page list; empty when
    // the texture manager made none.
    std::shared_ptr<Engine::Texture2D> CreatePage();
    // Takes the pages of the list that are the factory's out of the texture manager and the
    // list, then tells every font.
    void ReleasePages(Pages pages);
    Pages GetPages() const;

    // Removes every page from the texture manager; the fonts follow in their own slots.
    int onDisplayModeChanged(const Engine::DisplayModeFullscreen& mode);
    // The renderer (and its texture manager) is going: the pages are only forgotten.
    int onRendererDestroyed();

    // Made when missing; null when FreeType could not start.
    FT_LibraryRec_* GetLibrary();

    std::uint32_t GetTextureSize() const { return m_textureSize; }
    std::uint32_t GetDistanceFieldSize() const { return m_distanceFieldSize; }
    std::uint32_t GetMultiplier() const { return m_multiplier; }
    std::uint32_t GetMinIntensity() const { return m_minIntensity; }
    bool GetCreateDistanceField() const { return m_createDistanceField; }
    void SetTextureSize(std::uint32_t size);
    void SetDistanceFieldSize(std::uint32_t size);
    void SetMultiplier(std::uint32_t multiplier);
    void SetMinIntensity(std::uint32_t intensity) { m_minIntensity = intensity > 255 ? 255 : intensity; }
    void SetCreateDistanceField(bool on) { m_createDistanceField = on; }

    // Whether fonts render their cached glyphs again right after a mode change; one value for
    // the process.
    static std::atomic<bool>& RecreateAllGlyphs();

    SigSlot::signal1<Pages&> SignalPagesReleased;

private:
    mutable std::mutex m_pagesLock;
    Pages m_pages;
    FT_LibraryRec_* m_library = nullptr;
    std::atomic<std::uint32_t> m_textureSize{512};
    std::atomic<std::uint32_t> m_distanceFieldSize{0};
    std::atomic<std::uint32_t> m_multiplier{1};
    std::atomic<std::uint32_t> m_minIntensity{128};
    std::atomic<bool> m_createDistanceField{false};
};

} // namespace Font
