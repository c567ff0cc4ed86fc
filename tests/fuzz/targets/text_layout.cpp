// Text layouts: a tagged text laid out with flags, a rectangle and a cursor in a font of fixed
// metrics, measured, drawn plainly and built with a two-layer style. The input: 4 bytes of
// TextAlign flags, 4 signed 16-bit rectangle values (left, top, right, bottom), a signed
// 16-bit cursor position, then the text in UTF-8.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/engine/text/FontStyle.h"
#include "engine/engine/text/FontStyleSlot.h"
#include "engine/engine/text/IFont.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "engine/engine/text/TextLayout.h"
#include "fuzz/FuzzTarget.h"
#include "support/CpuTexture2D.h"
#include "support/RecordingSprite.h"

namespace {

// Advance 10, an 8 x 12 image at (1, 2), lines 20 high; blanks without image.
class FixedFont final : public Engine::IFont {
public:
    FixedFont()
        : IFont(nullptr, L"FUZZ")
        , m_page(std::make_shared<TestSupport::CpuTexture2D>())
    {
        m_page->Create(16, 16, {});
        m_lineHeight = 20.0f;
        m_created = true;
    }
    std::int32_t Create() override { return 0; }
    std::shared_ptr<Engine::IFontGlyphEntry> GetGlyph(std::uint16_t character) override
    {
        // The map's index operator inserts a null pointer for a character it has not seen, so the
        // null test below picks out the first request. Later requests get the same shared entry
        // back, unchanged.
        auto& entry = m_entries[character];
        if (!entry) {
            entry = std::make_shared<Engine::IFontGlyphEntry>();
            entry->character = character;
            entry->advance = 10.0f;
            // Codes up to and including the space (32) keep their advance but get no texture, size
            // or offset; 33 is the first code with an image.
            entry->hasImage = character > L' ';
            if (entry->hasImage) {
                entry->texture = m_page;
                entry->texRect = Engine::RECTANGLE<float>(0.0f, 0.0f, 8.0f, 12.0f);
                entry->width = 8;
                entry->height = 12;
                entry->offsetX = 1.0f;
                entry->offsetY = 2.0f;
            }
        }
        return entry;
    }

private:
    std::shared_ptr<TestSupport::CpuTexture2D> m_page;
    std::map<std::uint16_t, std::shared_ptr<Engine::IFontGlyphEntry>> m_entries;
};

std::int16_t Read16(Fuzz::Bytes input, std::size_t at)
{
    // The low byte comes first: FF FF becomes 65535 and then -1. Nothing checks the size here, so
    // the caller must make sure that at + 1 lies inside the input.
    return static_cast<std::int16_t>(input[at] | (input[at + 1] << 8));
}

void Run(Fuzz::Bytes input)
{
    // 4 bytes of flags, 4 x 2 of rectangle and 2 of cursor make 14. An input of exactly that size
    // is laid out with an empty text.
    constexpr std::size_t kHeader = 14;
    if (input.size() < kHeader)
        return;
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    const std::uint32_t flags = static_cast<std::uint32_t>(input[0]) | (static_cast<std::uint32_t>(input[1]) << 8) |
                                (static_cast<std::uint32_t>(input[2]) << 16) | (static_cast<std::uint32_t>(input[3]) << 24);
    // The sides are taken as they come, so right may lie left of left and bottom above top.
    const Engine::RECTANGLE<float> rect(Read16(input, 4), Read16(input, 6), Read16(input, 8), Read16(input, 10));
    const std::int16_t cursor = Read16(input, 12);
    const std::wstring text = Fuzz::Text(input.subspan(kHeader), 65001);

    static const auto font = std::make_shared<FixedFont>();
    Engine::TextLayout layout(text, rect, flags);
    layout.SetFont(font);
    // A negative position passes false as the first argument, yet the position itself is still
    // handed over.
    layout.SetCursor(cursor >= 0, cursor, 0);
    layout.GetTextRect(true);

    TestSupport::RecordingSprite sprite;
    layout.Draw(sprite);
    std::size_t glyphs = 0;
    for (const auto& part : layout.GetParts())
        glyphs += part.glyphs.size();
    // Three glyphs allow four sprites. Blanks count as glyphs but have no image, so the number is
    // an upper bound and not an exact one.
    Fuzz::Check(sprite.sprites.size() <= glyphs + 1, "at most one sprite per glyph and the cursor");

    auto style = std::make_shared<Engine::FontStyle>();
    Engine::FontStyleLayer shadow;
    shadow.samples = 4;
    shadow.radius = 1.0f;
    style->AddLayer(shadow);
    Engine::FontStyleLayer plain;
    plain.slot = 1;
    style->AddLayer(plain);
    Engine::FontStyleSlot slot;
    slot.SetFont(font);
    slot.SetFontStyle(style);
    layout.BuildStyledSprites(slot);
    Fuzz::Check(slot.GetSprites().size() == slot.GetSpriteInfos().size(), "one sprite info per sprite");
    // The factor 5 is the shadow's 4 samples plus one for the plain layer; three glyphs and the
    // spare one allow 5 x 4 = 20 sprites.
    Fuzz::Check(slot.GetSprites().size() <= 5 * (glyphs + 1), "a styled build paints each glyph once per sample");
    // This must follow the first build directly with the same slot: any change to text, font or
    // style in between would be a reason to build again.
    Fuzz::Check(!layout.BuildStyledSprites(slot), "an unchanged build is kept");
}

const Fuzz::Registration kTarget{"text_layout", Run};

} // namespace
