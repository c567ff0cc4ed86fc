#pragma once
// A font of fixed metrics for the text tests, so that laid-out positions are exact: every
// character advances 10 pixels, its image is 8 x 12 at (1, 2) from the pen and the top of the
// line (blanks have no image and no size), the line is 20 high, and 'x' has no image (a character the font cannot draw). Its
// factory counts what it made.

#include <map>
#include <memory>
#include <string>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/IFont.h"
#include "engine/engine/text/IFontFactory.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "support/CpuTexture2D.h"

namespace TextTest {

class FixedFont final : public Engine::IFont {
public:
    FixedFont(Engine::IFontFactory* factory, const std::wstring& name)
        : IFont(factory, name)
        , m_page(std::make_shared<TestSupport::CpuTexture2D>())
    {
        m_page->Create(256, 256, {});
        m_lineHeight = 20.0f;
    }

    std::int32_t Create() override
    {
        ++creates;
        m_created = true;
        return 0;
    }
    std::shared_ptr<Engine::IFontGlyphEntry> GetGlyph(std::uint16_t character) override
    {
        if (withoutGlyphs)
            return nullptr;
        auto& entry = m_entries[character];
        if (!entry) {
            entry = std::make_shared<Engine::IFontGlyphEntry>();
            entry->character = character;
            entry->advance = advance;
            entry->lineHeight = m_lineHeight;
            const bool blank = character == L' ' || character == L'\t' || character == L'\n' || character == L'\r';
            entry->hasImage = !blank && character != L'x';
            entry->texture = entry->hasImage ? m_page : nullptr;
            const float u = static_cast<float>(character % 16) * 16.0f;
            entry->texRect = Engine::RECTANGLE<float>(u, 0.0f, u + 8.0f, 12.0f);
            if (!blank) {
                entry->width = 8;
                entry->height = 12;
                entry->offsetX = 1.0f;
                entry->offsetY = 2.0f;
            }
        }
        return entry;
    }
    void SetLineHeight(float height) { m_lineHeight = height; }

    float advance = 10.0f;
    bool withoutGlyphs = false;
    int creates = 0;

private:
    std::shared_ptr<TestSupport::CpuTexture2D> m_page;
    std::map<std::uint16_t, std::shared_ptr<Engine::IFontGlyphEntry>> m_entries;
};

class FixedFactory final : public Engine::IFontFactory {
public:
    explicit FixedFactory(const std::wstring& name)
        : IFontFactory(name)
    {
    }
    void LoadFactory(const Engine::XML::Node&) override { ++loads; }
    Engine::IFont* CreateFont(const std::wstring& name) override { return new FixedFont(this, name); }
    Engine::IFont* CreateFont(const Engine::XML::Node& node) override
    {
        auto* font = new FixedFont(this, std::wstring());
        font->LoadFont(node);
        return font;
    }

    int loads = 0;
};

inline Engine::XML::Node ParseFontNode(const std::wstring& text)
{
    Engine::XML::Node node;
    Engine::XML::NodeFile::Deserialize(node, text);
    return node;
}

} // namespace TextTest
