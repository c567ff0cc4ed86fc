/*
 * Turns a text with inline tags into placed glyph rectangles plus a cursor. ParseTags cuts the
 * text into word, blank and line break parts that carry the settings of the tags before them; a
 * pass of Update then resolves fonts and widths, breaks lines, trims them and places the glyphs.
 * That order matters: BuildGlyphs leaves unplaced rectangles, with a part's advance width in its
 * rect.R, which line breaking and trimming read before Place shifts the rectangles to their final
 * position. The setters place nothing; they store values and raise the flags that Update works
 * off.
 */
#include "engine/engine/text/TextLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/engine/foundation/Color.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/IFont.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "engine/engine/text/TextAlign.h"

namespace Engine {

// One line of a pass: the parts on it, in order.
struct TextLayoutLine {
    // Not owned: they point into m_parts, so a line is good only until the parts are cleared,
    // which is why lines live for one pass.
    std::vector<TextLayoutPart*> parts;
    // Sum of the parts' advance widths, without the extra space of HBLOCK.
    float width = 0.0f;
    // The largest scaled font line height on the line; TrimAndMeasure sets it to -1 to mark a line
    // for removal.
    float height = 0.0f;
    // 1: ended by a line break or the end of the text; 2: by a wrap or a change of flags.
    std::int32_t endKind = 1;
    // How many kBlank parts are on the line; HBLOCK divides the free width by it.
    std::uint32_t blanks = 0;
    std::uint32_t flags = 0;
};

namespace {

// Without these a measured text starts at the top left of the rectangle and keeps its outer
// blanks. WORDBREAK is not among them, so measuring wraps against the same width as placing.
constexpr std::uint32_t kMeasureCleared = TextAlign::RIGHT | TextAlign::BOTTOM | TextAlign::HCENTER |
                                          TextAlign::VCENTER | TextAlign::HBLOCK | TextAlign::VBLOCK |
                                          TextAlign::TRIM_SPACE | TextAlign::CLIP;

float Snap(float value)
{
    return std::trunc(value);
}

// The position of the character before the cursor, without overflow at the bottom of the range.
std::int64_t Before(std::int32_t position)
{
    return static_cast<std::int64_t>(position) - 1;
}

// The settings of the tags read so far, each with whether a tag set it.
struct TagState {
    bool colorSet = false;
    cml::vector4f color{1.0f, 1.0f, 1.0f, 1.0f};
    bool scaleSet = false;
    float scale = 1.0f;
    bool flagsSet = false;
    std::uint32_t flags = 0;
    bool fontSet = false;
    std::weak_ptr<IFont> font;
    bool drawSet = false;
    bool draw = true;
    bool offsetSet = false;
    cml::vector2f offset{0.0f, 0.0f};
    bool ignoreTags = false;
};

// An unknown font gives an empty pointer instead of an exception, so the tag leaves fontSet false
// and the layout's own font is used.
std::weak_ptr<IFont> FontNamed(const std::wstring& name)
{
    try {
        return MyEngine::Instance().GetFontManager()->GetFont(name);
    } catch (const error&) {
        return {};
    }
}

// Reads one tag's text as a node and applies what it names.
void ApplyTag(std::wstring tag, TagState& state)
{
    // These four last only until the next tag, even one that cannot be read: after a COLOR tag, a
    // tag with only SIZE returns the words to the layout's color. Draw and offset are not reset
    // and last until another tag names them.
    state.colorSet = state.scaleSet = state.flagsSet = state.fontSet = false;
    // A tag closes like the start of a node; closed here so that the reader sees a whole one.
    if (tag.size() >= 2 && tag[tag.size() - 2] != L'/')
        tag.insert(tag.size() - 1, 1, L'/');
    XML::Node node;
    if (!XML::NodeFile::Deserialize(node, tag))
        return;
    // Uses the value left by earlier tags, as IGNORE_TAGS is read last. The tag that switches it
    // on still applies its other settings; the one that switches it off does not. Ignored tags are
    // still taken out of the text.
    if (!state.ignoreTags) {
        std::wstring text;
        if (node.GetAttribute(text, L"COLOR")) {
            ParseColor(text, state.color);
            state.colorSet = true;
        }
        if (node.GetAttribute(state.scale, L"SIZE"))
            state.scaleSet = true;
        if (node.GetAttribute(text, L"FLAGS")) {
            state.flags = static_cast<std::uint32_t>(TextAlign::FlagsFromString(text));
            state.flagsSet = true;
        }
        if (node.GetAttribute(text, L"FONT")) {
            if (auto font = FontNamed(text); !font.expired()) {
                state.font = font;
                state.fontSet = true;
            }
        }
        if (node.GetAttribute(state.draw, L"DRAW"))
            state.drawSet = true;
        std::array<float, 2> offset{0.0f, 0.0f};
        if (node.GetFloatValues(L"OFFSET", offset, true)) {
            state.offset = cml::vector2f(offset[0], offset[1]);
            state.offsetSet = true;
        }
    }
    node.GetAttribute(state.ignoreTags, L"IGNORE_TAGS");
}

// A part keeps a setting only where a tag set it.
template <class T>
void Take(bool& partSet, T& partValue, bool set, const T& value)
{
    partSet = set;
    if (set)
        partValue = value;
}

// Blanks and line breaks are passed withDraw false, so a DRAW tag reaches words only.
void TakeSettings(TextLayoutPart& part, const TagState& state, bool withDraw)
{
    Take(part.colorSet, part.color, state.colorSet, state.color);
    Take(part.scaleSet, part.scale, state.scaleSet, state.scale);
    Take(part.flagsSet, part.flags, state.flagsSet, state.flags);
    Take(part.fontSet, part.font, state.fontSet, state.font);
    Take(part.offsetSet, part.offset, state.offsetSet, state.offset);
    if (withDraw && state.drawSet) {
        part.drawSet = true;
        part.draw = state.draw;
    }
}

} // namespace

// The cursor is a glyph of its own, outside the parts, and starts with '|' as its character.
TextLayout::TextLayout(const std::wstring& text, const RECTANGLE<float>& rect, std::uint32_t flags)
    : m_rect(rect)
    , m_textRect(rect)
    , m_flags(flags)
{
    m_cursor.character = L'|';
    m_cursor.kind = TextLayoutGlyph::kCursor;
    m_cursor.defaultVisible = false;
    SetText(text);
}

// The parts are not copied; the raised parse flag makes the copy build its own from m_text at its
// next Update.
TextLayout::TextLayout(const TextLayout& other)
    : m_text(other.m_text)
    , m_rect(other.m_rect)
    , m_textRect(other.m_textRect)
    , m_color(other.m_color)
    , m_flags(other.m_flags)
    , m_font(other.m_font)
    , m_fontGeneration(other.m_fontGeneration)
    , m_parseFlagged(true)
    , m_passNumber(other.m_passNumber)
    , m_textScale(other.m_textScale)
    , m_cursor(other.m_cursor)
{
}

TextLayout::~TextLayout() = default;

void TextLayout::SetText(const std::wstring& text)
{
    // Compared after the cut, so a text that differs only beyond kMaxTextLength counts as
    // unchanged.
    const std::wstring_view kept(text.data(), std::min(text.size(), kMaxTextLength));
    if (kept == m_text)
        return;
    m_text = kept;
    // Clearing destroys parts and glyphs, so the lock must be exclusive, as in ParseTags.
    const RWLock::Hold hold = m_lock.LockExclusive();
    m_parts.clear();
    m_lock.Unlock(hold);
    m_parseFlagged = true;
    m_layoutFlagged = true;
}

void TextLayout::SetRect(const RECTANGLE<float>& rect)
{
    if (rect.L == m_rect.L && rect.R == m_rect.R && rect.T == m_rect.T && rect.B == m_rect.B)
        return;
    m_rect = rect;
    // A provisional value: the next pass that places a part replaces it with the real bounds.
    m_textRect = rect;
    m_layoutFlagged = true;
}

// Only a weak reference is kept, so the caller must keep the font alive. Null is ignored and the
// earlier font stays.
void TextLayout::SetFont(const std::shared_ptr<IFont>& font)
{
    if (!font)
        return;
    const auto generation = static_cast<std::int32_t>(font->GetGeneration());
    // The same font object with a new generation also needs a pass, because the glyph entries and
    // line heights were taken from the earlier one.
    if (font != m_font.lock() || generation != m_fontGeneration)
        m_layoutFlagged = true;
    m_font = font;
    m_fontGeneration = generation;
}

// Character 0 with a shown cursor means "keep the present one". A hidden cursor takes even 0, so
// after SetCursor(false, 0, 0) a call of SetCursor(true, 5, 0) falls back to '|'.
void TextLayout::SetCursor(bool shown, std::int32_t position, std::uint16_t character)
{
    m_cursor.index = position;
    if (character != 0 || !shown)
        m_cursor.character = character;
    else if (m_cursor.character == 0)
        m_cursor.character = L'|';
    m_cursor.draw = shown && m_cursor.character != 0;
    m_cursor.drawSet = true;
    m_layoutFlagged = true;
}

void TextLayout::SetColor(const cml::vector4f& color)
{
    m_color = color;
    m_layoutFlagged = true;
}

void TextLayout::SetTextScale(float scale)
{
    m_textScale = scale;
    m_layoutFlagged = true;
}

void TextLayout::SetFlags(std::uint32_t flags)
{
    m_flags = flags;
    m_layoutFlagged = true;
}

void TextLayout::Update()
{
    if (m_parseFlagged)
        ParseTags();
    // Without a living font the layout flag stays raised, so the pass is made up for once a font
    // is set. The parsing above needs no font and is done regardless.
    if (!m_layoutFlagged || m_font.expired())
        return;
    ++m_passNumber;
    std::vector<TextLayoutLine> lines;
    const RWLock::Hold hold = m_lock.LockShared();
    BuildGlyphs();
    BreakLines(lines);
    const float textHeight = TrimAndMeasure(lines);
    Place(lines, textHeight);
    m_lock.Unlock(hold);
    m_layoutFlagged = false;
}

RECTANGLE<float> TextLayout::GetTextRect(bool measure)
{
    if (measure) {
        // Measuring is a real pass with other flags, so it overwrites the glyph rectangles. The
        // layout flag is raised again afterwards to make the next Update place them with the
        // restored flags. Parts whose flags come from a tag keep those flags while being measured.
        const std::uint32_t flags = m_flags;
        m_flags = (flags & ~kMeasureCleared) | TextAlign::NO_PIXEL_ACC;
        m_layoutFlagged = true;
        Update();
        m_flags = flags;
        m_layoutFlagged = true;
    } else if (m_layoutFlagged || m_parseFlagged) {
        Update();
    }
    return m_textRect;
}

// Walks the text once, then makes one glyph per character. Indices count in m_text with its tags,
// so cursor positions do too: in "<A>Hi" the H has index 3 but running number 0.
void TextLayout::ParseTags()
{
    const RWLock::Hold hold = m_lock.LockExclusive();
    m_parseFlagged = false;
    m_parts.clear();
    m_displayText.clear();

    const std::wstring& text = m_text;
    // A '<' opens a tag only if some '>' follows it, which also ensures that an opened tag is
    // closed before the text ends. In "a < b" the sign stays text.
    const std::size_t lastClose = text.rfind(L'>');
    TagState state;
    std::wstring word;
    std::size_t wordStart = 0;
    std::uint32_t sourceLine = 0;
    bool inTag = false;
    std::wstring tag;

    const auto newPart = [&](std::int32_t kind, std::size_t first) -> TextLayoutPart& {
        TextLayoutPart& part = m_parts.emplace_back();
        part.kind = kind;
        part.firstIndex = static_cast<std::int32_t>(first);
        part.partNumber = static_cast<std::int32_t>(m_parts.size() - 1);
        part.sourceLine = sourceLine;
        part.defaultVisible = kind == TextLayoutGlyph::kWord;
        return part;
    };
    // Must run before a tag is applied, so that the word gets the settings valid where it stood.
    // An empty word adds no part, so callers need not check.
    const auto finishWord = [&] {
        if (word.empty())
            return;
        TextLayoutPart& part = newPart(TextLayoutGlyph::kWord, wordStart);
        part.text = word;
        part.lastIndex = static_cast<std::int32_t>(wordStart + word.size() - 1);
        TakeSettings(part, state, true);
        m_displayText += word;
        word.clear();
    };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (inTag) {
            tag += c;
            if (c == L'>') {
                inTag = false;
                ApplyTag(std::move(tag), state);
                tag.clear();
            }
            continue;
        }
        // A '<' directly after a double quote is kept as text.
        if (c == L'<' && (i == 0 || text[i - 1] != L'"') && lastClose != std::wstring::npos && lastClose > i) {
            finishWord();
            inTag = true;
            tag = L"<";
            continue;
        }
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') {
            finishWord();
            const bool lineBreak = c == L'\n' || c == L'\r';
            // Each blank is a part of its own, so that trimming can drop it and HBLOCK can widen
            // it singly. A line break still carries the number of the source line it ends, as the
            // count rises afterwards.
            TextLayoutPart& part = newPart(lineBreak ? TextLayoutGlyph::kLineBreak : TextLayoutGlyph::kBlank, i);
            part.text.assign(1, c);
            part.lastIndex = static_cast<std::int32_t>(i);
            TakeSettings(part, state, false);
            m_displayText += c;
            if (lineBreak) {
                ++sourceLine;
                // "\r\n" is one break: the '\n' gets no glyph and does not enter the display text,
                // so its index is missing among the glyphs.
                if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                    ++i;
            }
            continue;
        }
        if (word.empty())
            wordStart = i;
        word += c;
        // The hyphen closes its word, so "well-known" becomes "well-" and "known" and a line can
        // wrap between them.
        if (c == L'-')
            finishWord();
    }
    finishWord();

    // Done after the split, when the parts' texts and first indices are final. The running number
    // goes on across parts and so leaves no gap where a tag stood.
    std::int32_t running = 0;
    for (TextLayoutPart& part : m_parts) {
        part.glyphs.resize(part.text.size());
        for (std::size_t k = 0; k < part.text.size(); ++k) {
            TextLayoutGlyph& glyph = part.glyphs[k];
            glyph.character = static_cast<std::uint16_t>(part.text[k]);
            glyph.kind = part.kind;
            glyph.defaultVisible = part.kind == TextLayoutGlyph::kWord;
            glyph.index = part.firstIndex + static_cast<std::int32_t>(k);
            glyph.indexInPart = static_cast<std::int32_t>(k);
            glyph.runningNumber = running++;
        }
    }
    m_lock.Unlock(hold);
}

namespace {

// The glyph's entry, line height and unplaced rectangle from its font.
void LookUpGlyph(TextLayoutGlyph& glyph)
{
    const std::shared_ptr<IFont> font = glyph.font.lock();
    glyph.entry = font ? font->GetGlyph(glyph.character) : nullptr;
    glyph.lineHeight = font ? font->GetLineHeight() : 0.0f;
    // A character the font lacks takes no room, but the line height of the font still counts for
    // its line.
    if (!glyph.entry) {
        glyph.sourceRect = RECTANGLE<float>(0.0f, 0.0f, 0.0f, 0.0f);
        glyph.rect = RECTANGLE<float>(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    const IFontGlyphEntry& entry = *glyph.entry;
    glyph.sourceRect = entry.texRect;
    const float left = entry.offsetX * glyph.scale;
    const float top = entry.offsetY * glyph.scale;
    glyph.rect = RECTANGLE<float>(left, top, left + static_cast<float>(entry.width) * glyph.scale,
                                  top + static_cast<float>(entry.height) * glyph.scale);
}

// The distance the pen moves, which need not equal the width of the glyph's rectangle.
float Advance(const TextLayoutGlyph& glyph)
{
    return glyph.entry ? glyph.entry->advance * glyph.scale : 0.0f;
}

// Unscaled; callers multiply by the part's scale.
float FontLineHeight(const std::weak_ptr<IFont>& font)
{
    const std::shared_ptr<IFont> held = font.lock();
    return held ? held->GetLineHeight() : 0.0f;
}

void Inherit(TextLayoutGlyph& glyph, const TextLayoutGlyph& from)
{
    glyph.font = from.font;
    glyph.scale = from.scale;
    glyph.flags = from.flags;
    glyph.color = from.color;
    glyph.offset = from.offset;
}

} // namespace

// Settings resolve from glyph to part to layout. Values that no tag set are written again in each
// pass, so a change of the layout's color, scale, flags or font arrives without parsing again.
void TextLayout::BuildGlyphs()
{
    const TextLayoutGlyph* cursorSource = nullptr;
    const TextLayoutGlyph* lastGlyph = nullptr;
    const bool cursorShown = m_cursor.IsVisible();
    for (TextLayoutPart& part : m_parts) {
        if (!part.fontSet)
            part.font = m_font;
        if (!part.scaleSet)
            part.scale = m_textScale;
        if (!part.flagsSet)
            part.flags = m_flags;
        if (!part.colorSet)
            part.color = m_color;
        float width = 0.0f;
        for (TextLayoutGlyph& glyph : part.glyphs) {
            if (!glyph.fontSet)
                glyph.font = part.font;
            if (!glyph.scaleSet)
                glyph.scale = part.scale;
            if (!glyph.flagsSet)
                glyph.flags = part.flags;
            if (!glyph.colorSet)
                glyph.color = part.color;
            if (!glyph.offsetSet)
                glyph.offset = part.offsetSet ? part.offset : cml::vector2f(0.0f, 0.0f);
            LookUpGlyph(glyph);
            width += Advance(glyph);
            // Picks the first glyph at or after the character before the cursor. Position 3 in
            // "abc" finds the c (index 2); position 0 gives -1 and finds the first glyph.
            if (cursorShown && !cursorSource && glyph.index >= Before(m_cursor.index))
                cursorSource = &glyph;
            lastGlyph = &glyph;
        }
        // Not a place yet: rect.R holds the advance width until Place shifts the rectangle.
        part.rect = RECTANGLE<float>(0.0f, 0.0f, width, 0.0f);
    }
    if (!cursorShown)
        return;
    // A position far behind the end takes the look of the last glyph; only a text without glyphs
    // falls back to the layout's settings below.
    if (!cursorSource && lastGlyph && lastGlyph->index < m_cursor.index)
        cursorSource = lastGlyph;
    if (cursorSource) {
        Inherit(m_cursor, *cursorSource);
    } else {
        m_cursor.font = m_font;
        m_cursor.scale = m_textScale;
        m_cursor.flags = m_flags;
        m_cursor.color = m_color;
        m_cursor.offset = cml::vector2f(0.0f, 0.0f);
    }
    LookUpGlyph(m_cursor);
}

void TextLayout::BreakLines(std::vector<TextLayoutLine>& lines)
{
    const float width = m_rect.R - m_rect.L;
    const bool wordBreak = (m_flags & TextAlign::WORDBREAK) != 0;
    lines.clear();
    // One line exists even for an empty text.
    TextLayoutLine& first = lines.emplace_back();
    if (m_parts.empty())
        return;
    first.height = FontLineHeight(m_parts.front().font) * m_parts.front().scale;
    first.flags = m_parts.front().flags;

    for (std::size_t k = 0; k < m_parts.size(); ++k) {
        TextLayoutPart& part = m_parts[k];
        const float partWidth = part.rect.R;
        TextLayoutLine* line = &lines.back();
        bool open = false;
        // The break becomes the first part of the line it opens, so an empty line still gets a
        // height from the break's font. The line before keeps endKind 1.
        if (part.kind == TextLayoutGlyph::kLineBreak) {
            // Parts are never split. With a width of 100, a line of 80 and a part of 30, the part
            // moves down; a part too wide for the rectangle stays on a line that has no width yet,
            // which avoids an empty line.
            open = true;
        } else if (wordBreak && line->width > 0.0f && line->width + partWidth > width) {
            line->endKind = 2;
            // Alignment is applied per line, so parts with different flags cannot share one.
            open = true;
        } else if (k > 0 && part.flags != m_parts[k - 1].flags) {
            line->endKind = 2;
            open = true;
        }
        if (open) {
            line = &lines.emplace_back();
            line->height = FontLineHeight(part.font) * part.scale;
            line->flags = part.flags;
        }
        line->parts.push_back(&part);
        line->width += partWidth;
        for (const TextLayoutGlyph& glyph : part.glyphs)
            line->height = std::max(line->height, glyph.lineHeight * glyph.scale);
        if (part.kind == TextLayoutGlyph::kBlank)
            ++line->blanks;
    }
}

float TextLayout::TrimAndMeasure(std::vector<TextLayoutLine>& lines)
{
    if (m_flags & TextAlign::TRIM_SPACE) {
        const bool cursorShown = m_cursor.IsVisible();
        for (std::size_t n = 0; n < lines.size(); ++n) {
            TextLayoutLine& line = lines[n];
            // On the last line the blank just before the cursor stays, so the cursor moves on when
            // a space is typed at the end.
            const bool keepAtCursor = cursorShown && n + 1 == lines.size();
            const auto trimmable = [&](const TextLayoutPart* part) {
                return part->kind == TextLayoutGlyph::kBlank &&
                       !(keepAtCursor && part->firstIndex == Before(m_cursor.index));
            };
            const bool hadParts = !line.parts.empty();
            std::size_t begin = 0;
            std::size_t end = line.parts.size();
            // A line opened by a line break begins with the break's part, which is no blank, so
            // the blanks after it stay as an indent. Leading blanks go only on the first line and
            // on lines opened otherwise.
            while (begin < end && trimmable(line.parts[begin]))
                ++begin;
            while (end > begin && trimmable(line.parts[end - 1]))
                --end;
            for (std::size_t k = 0; k < line.parts.size(); ++k) {
                if (k >= begin && k < end)
                    continue;
                // rect.R is still the advance width here. Only blanks are trimmed, so the count
                // stays right for HBLOCK.
                line.width -= line.parts[k]->rect.R;
                --line.blanks;
            }
            // The tail goes first; erasing the front first would shift the position that end
            // stands for.
            line.parts.erase(line.parts.begin() + static_cast<std::ptrdiff_t>(end), line.parts.end());
            line.parts.erase(line.parts.begin(), line.parts.begin() + static_cast<std::ptrdiff_t>(begin));
            // The single line of an empty text never had parts and is kept.
            if (hadParts && line.parts.empty())
                line.height = -1.0f; // marks the line for removal
        }
        std::erase_if(lines, [](const TextLayoutLine& line) { return line.height < 0.0f; });
    }
    float height = 0.0f;
    for (const TextLayoutLine& line : lines)
        height += line.height;
    return height;
}

// For a rectangle from 10 to 110 and a block of 40, VCENTER gives 40, BOTTOM 70 and neither 10.
// VCENTER wins if both are set, and a block higher than the rectangle starts above it.
float TextLayout::BlockStart(float blockHeight) const
{
    const float height = m_rect.B - m_rect.T;
    float d = m_rect.T;
    if (m_flags & TextAlign::VCENTER)
        d += height / 2.0f - blockHeight / 2.0f;
    else if (m_flags & TextAlign::BOTTOM)
        d += height - blockHeight;
    if (!(m_flags & TextAlign::NO_PIXEL_ACC))
        d = Snap(d);
    return d;
}

void TextLayout::Place(std::vector<TextLayoutLine>& lines, float textHeight)
{
    const float height = m_rect.B - m_rect.T;
    const float width = m_rect.R - m_rect.L;
    const bool snap = !(m_flags & TextAlign::NO_PIXEL_ACC);
    float gap = 0.0f;
    float block = textHeight;
    if ((m_flags & TextAlign::VBLOCK) && lines.size() >= 2) {
        // Three lines of 20 in a height of 100 get gaps of 20 and start at 0, 40 and 80. Text that
        // is too high gets no gap rather than overlapping lines, and the check for two lines keeps
        // the divisor above zero.
        gap = std::max((height - textHeight) / static_cast<float>(lines.size() - 1), 0.0f);
        block = height;
    }
    float d = BlockStart(block);

    const bool cursorShown = m_cursor.IsVisible();
    bool cursorPlaced = false;
    bool anyGlyph = false;
    std::int32_t lastIndex = 0;
    bool firstPart = true;
    for (TextLayoutLine& line : lines) {
        const std::uint32_t flags = line.flags;
        float extra = 0.0f;
        float lineWidth = line.width;
        // Stretches wrapped lines only, so the end of a paragraph keeps its natural spacing unless
        // HBLOCK_IGNORE_NEWLINE is set. A width of 100, a line of 85 and 3 blanks give 5 extra for
        // each blank.
        if ((flags & TextAlign::HBLOCK) && (line.endKind == 2 || (flags & TextAlign::HBLOCK_IGNORE_NEWLINE)) &&
            line.blanks > 0) {
            extra = (width - lineWidth) / static_cast<float>(line.blanks);
            lineWidth = width;
        }
        float pen = m_rect.L;
        if (flags & TextAlign::HCENTER)
            pen += width / 2.0f - lineWidth / 2.0f;
        else if (flags & TextAlign::RIGHT)
            pen += width - lineWidth;

        for (TextLayoutPart* part : line.parts) {
            part->rect = RECTANGLE<float>(part->rect.L + pen, part->rect.T + d, part->rect.R + pen, part->rect.B + d);
            for (TextLayoutGlyph& glyph : part->glyphs) {
                // Aligns glyphs of different size at the bottom of the line: a glyph line height
                // of 20 in a line of 30 moves down by 10.
                const float down = line.height - glyph.lineHeight * glyph.scale + d;
                RECTANGLE<float>& r = glyph.rect;
                r = RECTANGLE<float>(r.L + pen, r.T + down, r.R + pen, r.B + down);
                if (snap) {
                    const float top = Snap(r.T + 0.5f);
                    // The bottom moves by the same amount as the top, so rounding does not change
                    // the glyph's height.
                    r.B += top - r.T;
                    r.T = top;
                }
                if (part->kind != TextLayoutGlyph::kLineBreak)
                    pen += Advance(glyph);
                // Comes after the glyph's rectangle is final, as the cursor is set against its
                // edges, and only for the first match.
                if (cursorShown && !cursorPlaced && glyph.index >= Before(m_cursor.index)) {
                    PlaceCursorAtGlyph(glyph, line.height, d, extra);
                    cursorPlaced = true;
                }
                if (glyph.kind == TextLayoutGlyph::kBlank)
                    pen += extra;
                part->rect.L = std::min(part->rect.L, r.L);
                part->rect.T = std::min(part->rect.T, r.T);
                part->rect.R = std::max(part->rect.R, r.R);
                part->rect.B = std::max(part->rect.B, r.B);
                anyGlyph = true;
                lastIndex = glyph.index;
            }
            if (firstPart) {
                m_textRect = part->rect;
                firstPart = false;
            } else {
                m_textRect.L = std::min(m_textRect.L, part->rect.L);
                m_textRect.T = std::min(m_textRect.T, part->rect.T);
                m_textRect.R = std::max(m_textRect.R, part->rect.R);
                m_textRect.B = std::max(m_textRect.B, part->rect.B);
            }
        }
        d += line.height + gap;
        // The fraction is dropped line by line: heights of 20.4 give 0, 20, 40.
        if (snap)
            d = Snap(d);
    }
    if (cursorShown && !cursorPlaced)
        PlaceCursorAlone(lines.size(), d, anyGlyph, lastIndex);
}

// Expects the cursor's rectangle as LookUpGlyph left it, since the vertical shift is added to it;
// the horizontal position is replaced.
void TextLayout::PlaceCursorAtGlyph(const TextLayoutGlyph& glyph, float lineHeight, float d, float extra)
{
    RECTANGLE<float>& r = m_cursor.rect;
    const float w = r.R - r.L;
    const float down = lineHeight - m_cursor.lineHeight * m_cursor.scale + d;
    r.T += down;
    r.B += down;
    if (!(m_flags & TextAlign::NO_PIXEL_ACC)) {
        const float top = Snap(r.T + 0.5f);
        r.B += top - r.T;
        r.T = top;
    }
    // The glyph stands after the cursor, as at position 0 or behind a tag, so the cursor is
    // centered on its left edge. Otherwise it starts at the right edge of the character before it.
    if (glyph.index > Before(m_cursor.index)) {
        r.L = glyph.rect.L - w / 2.0f;
    } else {
        r.L = glyph.rect.R;
        // A blank's rectangle does not show its room, so the advance and the HBLOCK share are
        // added: a right edge of 50, advance 6 and extra 4 give 60.
        if (glyph.kind == TextLayoutGlyph::kBlank)
            r.L += Advance(glyph) + extra;
    }
    r.R = r.L + w;
}

// For a cursor that met no glyph to stand at. With position 9 in "abc" it keeps the given d, just
// below the last line; without glyphs it is aligned vertically as if it were the text itself.
void TextLayout::PlaceCursorAlone(std::size_t lineCount, float d, bool anyGlyph, std::int32_t lastIndex)
{
    if (!anyGlyph || lastIndex >= m_cursor.index) {
        float block = m_cursor.lineHeight * m_cursor.scale;
        if ((m_flags & TextAlign::VBLOCK) && lineCount > 1)
            block = m_rect.B - m_rect.T;
        d = BlockStart(block);
    }
    RECTANGLE<float>& r = m_cursor.rect;
    const float width = m_rect.R - m_rect.L;
    const float w = r.R - r.L;
    float pen = m_rect.L;
    // Horizontal alignment follows the flags the cursor took over in BuildGlyphs, while the
    // vertical one follows the layout's.
    if (m_cursor.flags & TextAlign::HCENTER)
        pen += width / 2.0f - w / 2.0f;
    else if (m_cursor.flags & TextAlign::RIGHT)
        pen += width - w;
    r = RECTANGLE<float>(r.L + pen, r.T + d, r.R + pen, r.B + d);
}

} // namespace Engine
