#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine/foundation/RECTANGLE.h"
#include "engine/engine/foundation/RWLock.h"
#include "engine/engine/text/TextLayoutPart.h"

namespace Engine {

class FontStyleSlot;
class IFont;
class ISprite;
struct TextLayoutLine;

// Turns a text with inline tags into glyphs placed in a rectangle, and those into sprites.
//
// Tags are written like the start of a node, <T COLOR="0xFFFF0000" SIZE="2"> or with "/>":
// "COLOR", "SIZE", "FLAGS" (TextAlign names, "!NAME" removes one) and "FONT" hold until the next
// tag; "DRAW" and "OFFSET" until changed; "IGNORE_TAGS" switches the others off. A '<' after a
// double quote, or without a later '>', is text.
//
// Work is lazy: setters flag, and Update parses (after a text change) and lays out (while a font
// exists) when flagged. The pass number moves on with every layout pass, so a holder of built
// sprites sees with one comparison whether anything moved.
//
// The lock guards the parts: SetText and the parse take it exclusively, a pass and the draws
// shared. The other setters take no lock: one thread sets, lays out and draws a layout.
class TextLayout {
public:
    // A tagged text of at most this many characters is laid out; the rest is cut (one
    // layout's work and memory stay bounded).
    static constexpr std::size_t kMaxTextLength = 1u << 16;

    TextLayout(const std::wstring& text, const RECTANGLE<float>& rect, std::uint32_t flags);
    // The settings (text, rectangle, flags, font, colour, scale and cursor) and the pass number;
    // the copy parses and lays out anew at its next update, so a slot built from the original
    // is rebuilt from the copy.
    TextLayout(const TextLayout& other);
    TextLayout& operator=(const TextLayout&) = delete;
    ~TextLayout();

    void SetText(const std::wstring& text);
    const std::wstring& GetText() const { return m_text; }
    // The text without its tags, as of the last parse.
    const std::wstring& GetDisplayText() const { return m_displayText; }
    void SetRect(const RECTANGLE<float>& rect);
    const RECTANGLE<float>& GetRect() const { return m_rect; }
    // An empty pointer changes nothing; another font or a font whose generation moved on flags
    // a pass.
    void SetFont(const std::shared_ptr<IFont>& font);
    const std::weak_ptr<IFont>& GetFont() const { return m_font; }
    // Character 0 with shown keeps the current character ('|' when that is 0 too).
    void SetCursor(bool shown, std::int32_t position, std::uint16_t character);
    const TextLayoutGlyph& GetCursor() const { return m_cursor; }
    // Colour and scale of text without "COLOR" and "SIZE" tags; both flag a pass.
    void SetColor(const cml::vector4f& color);
    const cml::vector4f& GetColor() const { return m_color; }
    void SetTextScale(float scale);
    // The layout's TextAlign flags; flags a pass.
    void SetFlags(std::uint32_t flags);
    std::uint32_t GetFlags() const { return m_flags; }
    void FlagLayout() { m_layoutFlagged = true; }
    bool IsLayoutFlagged() const { return m_layoutFlagged; }
    std::int32_t GetPassNumber() const { return m_passNumber; }

    void Update();
    // With measure: the natural size at the rectangle's left and top (laid out without
    // alignment, trimming, clipping and snapping), leaving the layout flagged for the real pass.
    RECTANGLE<float> GetTextRect(bool measure);

    // Read under the lock (shared).
    const std::vector<TextLayoutPart>& GetParts() const { return m_parts; }
    RWLock& GetLock() { return m_lock; }

    // Update, then one sprite per visible glyph with an image, and the cursor when shown.
    void Draw(ISprite& sprite);
    // Paints the text with the slot's style into the slot's sprites; false when the slot was
    // still valid.
    bool BuildStyledSprites(FontStyleSlot& slot);
    // Cuts the screen rectangle (in: position and size of the glyph's image) to the target
    // rectangle and the source rectangle with it. False when nothing of the glyph is inside.
    bool ClipGlyph(const TextLayoutGlyph& glyph, RECTANGLE<float>& screen, RECTANGLE<float>& source) const;

private:
    void ParseTags();
    void BuildGlyphs();
    void BreakLines(std::vector<TextLayoutLine>& lines);
    float TrimAndMeasure(std::vector<TextLayoutLine>& lines);
    void Place(std::vector<TextLayoutLine>& lines, float textHeight);
    void PlaceCursorAtGlyph(const TextLayoutGlyph& glyph, float lineHeight, float d, float extra);
    void PlaceCursorAlone(std::size_t lineCount, float d, bool anyGlyph, std::int32_t lastIndex);
    // Vertical start of a block of that height under the layout's flags.
    float BlockStart(float blockHeight) const;

    std::vector<TextLayoutPart> m_parts;
    std::wstring m_text;
    std::wstring m_displayText;
    RECTANGLE<float> m_rect;
    RECTANGLE<float> m_textRect;
    cml::vector4f m_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t m_flags;
    std::weak_ptr<IFont> m_font;
    std::int32_t m_fontGeneration = 0;
    bool m_layoutFlagged = true;
    bool m_parseFlagged = false;
    std::int32_t m_passNumber = 0;
    float m_textScale = 1.0f;
    TextLayoutGlyph m_cursor;
    RWLock m_lock;
};

} // namespace Engine
