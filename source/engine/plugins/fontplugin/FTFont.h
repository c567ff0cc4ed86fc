#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/foundation/SigSlot.h"
#include "engine/engine/text/IFont.h"

struct FT_FaceRec_;

namespace Engine {
class DisplayModeFullscreen;
class FileBuffer;
class Texture2D;
} // namespace Engine

namespace Font {

class FreetypeFontFactory;

// Which pixels of a large glyph bitmap count as inside the glyph and which as outside (its
// pixels below the minimum intensity and the one-pixel frame around it), for the distance
// field. Cells cover the bitmap with the frame; x and y are bitmap pixels.
struct GlyphCoverage {
    std::int32_t width = 0;  // bitmap width
    std::int32_t height = 0; // bitmap rows
    // (width + 2) x (height + 2) cells from (-1, -1): 1 inside, 0 outside.
    std::vector<std::uint8_t> inside;
    bool anyInside = false;
};

// A font of the FreeType factory. Glyphs are rendered on first request from the face opened by
// Create (from the font manager's resource named by the face name), packed into glyph pages
// and cached; later requests are one map lookup under the glyph lock.
class FTFont final : public Engine::IFont, public SigSlot::has_slots {
public:
    // A glyph that fails this often (10 ms apart) yields an entry without image (logged).
    static constexpr int kMaxAttempts = 2;
    // A glyph is rendered at most this large (multiplier times screen size, pixels); a larger
    // multiplier is lowered for that font.
    static constexpr std::uint32_t kMaxRenderSize = 1024;

    FTFont(FreetypeFontFactory& factory, const std::wstring& name);
    ~FTFont() override;

    std::int32_t Create() override;
    void SetLineSpacing(float spacing) override;
    void SetHeight(std::uint32_t height) override;
    void SetWidth(std::uint32_t width) override;
    void SetSize(std::int32_t size) override;
    void SetFontName(const std::wstring& faceName) override;
    std::shared_ptr<Engine::IFontGlyphEntry> GetGlyph(std::uint16_t character) override;

    // Requests the nominal size and sets the line height from it.
    void ApplySize();
    // Renders the character M times larger into the entry (and a page when useTexture);
    // coverage, when given, receives the inside and outside pixels. False on a FreeType error
    // or when no page has room.
    bool createGlyph(Engine::IFontGlyphEntry& entry, std::uint32_t multiplier, GlyphCoverage* coverage,
                     bool useTexture);

    struct GlyphRect {
        std::shared_ptr<Engine::Texture2D> page;
        Engine::RECTANGLE<std::uint32_t> rect;
    };
    // The font's pages first, then the factory's, then a new page.
    std::optional<GlyphRect> AllocateGlyphRect(std::uint32_t width, std::uint32_t height);

    int onPagesReleased(std::vector<std::shared_ptr<Engine::Texture2D>>& pages);
    int onDisplayModeChanged(const Engine::DisplayModeFullscreen& mode);

    std::vector<std::shared_ptr<Engine::Texture2D>> GetPages() const;
    std::size_t GetCachedGlyphCount() const;
    bool HasFace() const { return m_face != nullptr; }

private:
    // The glyph of one character while the glyph lock is held; creates it when missing.
    std::shared_ptr<Engine::IFontGlyphEntry> GetGlyphLocked(std::uint16_t character);
    // Writes the distance field of the entry's coverage into a page.
    void CreateDistanceField(Engine::IFontGlyphEntry& entry, std::uint32_t multiplier,
                             const GlyphCoverage& coverage);
    // Requests multiplier times the screen size; FreeType's error code.
    int RequestSize(std::uint32_t multiplier);
    // Empties the cache and gives the pages back to the factory.
    void DropGlyphs();
    // The multiplier this font renders with: the factory's, lowered to keep kMaxRenderSize.
    std::uint32_t EffectiveMultiplier() const;

    FreetypeFontFactory& m_ftFactory;
    std::vector<std::shared_ptr<Engine::Texture2D>> m_pages;
    std::map<std::uint16_t, std::shared_ptr<Engine::IFontGlyphEntry>> m_glyphs;
    FT_FaceRec_* m_face = nullptr;
    // The resource's bytes, shared: FreeType reads the face from them for as long as it lives.
    std::shared_ptr<const Engine::FileBuffer> m_faceBytes;
    std::map<std::uint16_t, int> m_failedCharacters;
    mutable Engine::RWLock m_glyphLock;
};

} // namespace Font
