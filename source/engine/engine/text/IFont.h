#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "engine/engine/foundation/NamedObject.h"

namespace Engine {

class IFontFactory;
struct IFontGlyphEntry;

// A named font that turns characters into glyph records. Made by a font factory, loaded from a
// "FONT" node, registered with the font manager and then created once; glyphs come into being on
// demand. Sizes are given for the reference screen of 1024 x 768 and scaled with the window.
//
// The generation counts changes of height, width and face name (and loads): a text layout lays
// its text out again when the generation it saw differs.
class IFont : public NamedObject {
public:
    // Font files ask for at most this height and width (pixels at the reference screen), so one
    // glyph's image stays bounded.
    static constexpr std::uint32_t kMaxSize = 512;

    // The factory (not owned) must outlive the font.
    IFont(IFontFactory* factory, const std::wstring& name);
    ~IFont() override;

    // "NAME", "FONT_NAME", "HEIGHT", "WIDTH", "ITALIC", "SIZE", "LINE_SPACING",
    // "SCALE_WITH_SCREEN" where present, then the text values of the first "NAME_ALIASES" child
    // as further aliases; the generation moves on. Returns the number of aliases read. A height
    // or width above kMaxSize is cut to it (logged).
    virtual std::int32_t LoadFont(const XML::Node& node);
    bool Load(const XML::Node& node) override;

    // Prepares the face and the glyph cache and sets created; a second call does nothing.
    virtual std::int32_t Create() = 0;
    virtual float GetLineHeight() const { return m_lineHeight; }
    virtual void SetLineSpacing(float spacing) { m_lineSpacing = spacing; }
    virtual float GetLineSpacing() const { return m_lineSpacing; }
    // Render pixels: the field times the display's render / window ratio; scaled (and scaling
    // with the screen) first by s = min(W / 1024, H / 768) of the window, cut to whole pixels.
    // Throws Engine::error "No DisplayClass created!" without a display.
    virtual float GetHeight(bool scaled) const;
    virtual void SetHeight(std::uint32_t height);
    virtual float GetWidth(bool scaled) const;
    virtual void SetWidth(std::uint32_t width);
    virtual std::int32_t GetSize() const { return m_size; }
    virtual void SetSize(std::int32_t size) { m_size = size; }
    virtual void SetFontName(const std::wstring& faceName);
    // Empty for a font that is not created; otherwise never empty, cached per character.
    virtual std::shared_ptr<IFontGlyphEntry> GetGlyph(std::uint16_t character) = 0;

    // The screen scaling of one size field: window width and height (0 counts as the
    // reference), the render / window ratio of that axis.
    static float ScaleToScreen(std::uint32_t field, bool scaled, std::int32_t windowWidth, std::int32_t windowHeight,
                               float ratio);

    IFontFactory* GetFactory() const { return m_factory; }
    const std::wstring& GetFontName() const { return m_fontName; }
    bool IsItalic() const { return m_italic; }
    std::uint32_t GetHeightField() const { return m_height; }
    std::uint32_t GetWidthField() const { return m_width; }
    bool IsCreated() const { return m_created; }
    bool GetScaleWithScreen() const { return m_scaleWithScreen; }
    std::uint32_t GetGeneration() const { return m_generation; }
    const std::set<std::wstring>& GetAliases() const { return m_aliases; }

protected:
    IFontFactory* m_factory;
    std::wstring m_fontName = L"Arial";
    bool m_italic = false;
    std::uint32_t m_height = 15;
    std::uint32_t m_width = 0;
    std::int32_t m_size = 400;
    float m_lineHeight = 20.0f;
    float m_lineSpacing = 1.1f;
    bool m_created = false;
    bool m_scaleWithScreen = true;
    std::uint32_t m_generation = 0;
    std::set<std::wstring> m_aliases;
};

} // namespace Engine
