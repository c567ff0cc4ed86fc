// Font files: a font file loaded into the engine's font manager with the FreeType factory, its
// font resources' bytes served from memory, then every font asked for the glyphs of the input's
// first characters, drawn into CPU glyph pages. The input is cut at every "\n==>\n": the font
// file, then the files "1.ttf", "2.ttf", ... its resources may name.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/resources/NodeFile.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/MemoryFiles.h"
#include "support/RecordingSprite.h"

namespace {

// At most this many fonts are asked for at most this many characters each.
constexpr std::size_t kMostFonts = 4;
constexpr std::size_t kMostCharacters = 16;

// The engine's display is shared with the other targets of a replay run, which may install
// their own back-ends: ours is installed only while an input runs (the factory follows it from
// its making on).
class RendererInstalled {
public:
    explicit RendererInstalled(const std::shared_ptr<Engine::IRenderer>& renderer)
        : m_renderer(renderer)
        , m_installed(Engine::MyEngine::Instance().GetDisplay()->InstallRenderer(renderer))
    {
    }
    ~RendererInstalled()
    {
        if (m_installed)
            Engine::MyEngine::Instance().GetDisplay()->UninstallRenderer(m_renderer);
    }
    RendererInstalled(const RendererInstalled&) = delete;
    RendererInstalled& operator=(const RendererInstalled&) = delete;

private:
    std::shared_ptr<Engine::IRenderer> m_renderer;
    bool m_installed;
};

struct Setup {
    Setup()
    {
        const RendererInstalled installed(renderer);
        factory = std::make_shared<Font::FreetypeFontFactory>();
        Engine::MyEngine::Instance().GetFontManager()->AddFontFactory(factory);
    }
    std::shared_ptr<TestSupport::SpriteRenderer> renderer = std::make_shared<TestSupport::SpriteRenderer>();
    std::shared_ptr<Font::FreetypeFontFactory> factory;
};

void Run(Fuzz::Bytes input)
{
    static Setup setup;
    const RendererInstalled installed(setup.renderer);
    const std::vector<Fuzz::Bytes> pieces = Fuzz::Split(input, "\n==>\n");
    Fuzz::RegisteredFiles files;
    for (std::size_t i = 1; i < pieces.size(); ++i)
        files->Put(std::to_wstring(i) + L".ttf", std::vector<std::uint8_t>(pieces[i].begin(), pieces[i].end()));
    Engine::XML::Node root;
    Engine::XML::NodeFile::FromBytes(root, pieces[0]);

    Engine::FontManager& manager = *Engine::MyEngine::Instance().GetFontManager();
    manager.Clear();
    Font::FreetypeFontFactory& factory = *setup.factory;
    factory.SetTextureSize(512);
    factory.SetDistanceFieldSize(0);
    factory.SetMultiplier(1);
    factory.SetMinIntensity(128);
    factory.SetCreateDistanceField(false);
    Font::FreetypeFontFactory::RecreateAllGlyphs() = false;
    manager.Load(root);

    std::set<std::uint16_t> characters{L'A', L'g', L' '};
    for (const std::uint8_t byte : pieces[0].first(std::min<std::size_t>(pieces[0].size(), 64))) {
        if (characters.size() >= kMostCharacters)
            break;
        characters.insert(byte);
    }
    std::size_t fonts = 0;
    for (const auto& font : manager.GetFonts().GetAll()) {
        if (++fonts > kMostFonts)
            break;
        for (const std::uint16_t character : characters) {
            const auto glyph = font->GetGlyph(character);
            Fuzz::Check(font->IsCreated() == (glyph != nullptr), "a created font always hands out a glyph");
            if (!glyph || !glyph->texture)
                continue;
            const auto size = static_cast<float>(factory.GetTextureSize());
            Fuzz::Check(glyph->texRect.L >= 1.0f && glyph->texRect.T >= 1.0f && glyph->texRect.R <= size - 1.0f &&
                            glyph->texRect.B <= size - 1.0f,
                        "a glyph lies inside its page, within its frame");
        }
    }
    manager.Clear();
}

const Fuzz::Registration kTarget{"font_file", Run};

} // namespace
