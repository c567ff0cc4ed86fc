// Renders the pictures of the classic tile set from the mahjong tile glyphs U+1F000 to U+1F02B of
// Noto Sans Symbols2 (Debian fonts-noto-core): a face per glyph on a light tile with the symbol
// coloured by suit, tinted variants for bonus and goal tiles, the tile back, the shadow, mark,
// hover and hint overlays and the body slices. The glyphs' own tile outline is left out; the
// faces draw a rounded tile of their own around the symbol.
//
// Usage: verdalune-tilegen <folder> [CLASSIC|JADE]: the classic colouring (the default) or the
// same tiles coloured jade, each with the chooser's thumbnail "thumb.png". The build runs it into
// content/Tiles/Classic and content/Tiles/Jade whenever the tool changes; every file is written beside and renamed over the old one, so a reader never
// sees half a file.

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <FreeImage.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kFamily = "Noto Sans Symbols2";
constexpr char32_t kFirstTile = 0x1F000;
constexpr char32_t kBack = 0x1F02B;

// Every picture has the size of a face: the aspect of the glyphs' tile outline (55 : 73).
constexpr int kWidth = 64;
constexpr int kHeight = 85;
constexpr float kCornerRadius = 8.0f;
// The chooser's thumbnail of a set and the room between its faces.
constexpr int kThumbWidth = 160;
constexpr int kThumbHeight = 120;
constexpr int kThumbGap = 10;
// Room between the tile's edge and the symbol, in pixels.
constexpr float kSymbolMargin = 4.0f;
// The glyphs are rendered this large and sampled down, 4 x 4 samples a pixel.
constexpr int kRenderPixels = 512;
constexpr int kSamples = 4;

struct Rgba {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

constexpr Rgba Hex(std::uint32_t rgb, float alpha = 1.0f)
{
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

Rgba Mix(const Rgba& from, const Rgba& to, float amount)
{
    return {from.r + (to.r - from.r) * amount, from.g + (to.g - from.g) * amount, from.b + (to.b - from.b) * amount,
            from.a + (to.a - from.a) * amount};
}

Rgba Scaled(const Rgba& color, float factor)
{
    return {color.r * factor, color.g * factor, color.b * factor, color.a};
}

// The colours of one tile set: the faces' tiles by role, the back and its hatching, the body's
// slices. The symbols keep their suits' colours in every set.
struct Palette {
    const char* name;
    Rgba plain;
    Rgba bonus;
    Rgba goal;
    Rgba back;
    Rgba backRim;
    Rgba backHatching;
    Rgba sliceFace;
    Rgba sliceBack;
    Rgba sliceReversedFace;
    Rgba sliceReversedBack;
};

// The classic ivory tiles with a green back, and the same tiles coloured jade with a dark red back.
const Palette kPalettes[] = {
    {"CLASSIC", Hex(0xF7F2E2), Hex(0xF2DB8C), Hex(0xC9DEF4), Hex(0x2E7A4E), Hex(0x1C4D31), Hex(0x5DAA7C), Hex(0xE4DBBF),
     Hex(0x2C6E47), Hex(0xD6CCAD), Hex(0x255E3C)},
    {"JADE", Hex(0xDCEFE2), Hex(0xEBDC9C), Hex(0xC4DDF0), Hex(0x7A2A36), Hex(0x4E1922), Hex(0xB0596A), Hex(0xB9D8C3),
     Hex(0x6E2631), Hex(0xA8CBB3), Hex(0x5E2029)},
};

class Image {
public:
    Image()
        : m_pixels(static_cast<std::size_t>(kWidth) * kHeight)
    {
    }
    Rgba& At(int x, int y) { return m_pixels[static_cast<std::size_t>(y) * kWidth + x]; }
    const Rgba& At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * kWidth + x]; }

private:
    std::vector<Rgba> m_pixels;
};

// Signed distance from the pixel centre to the outline of the picture's rounded tile, inset by
// `inset`: negative inside.
float TileDistance(int x, int y, float inset)
{
    const float halfWidth = kWidth * 0.5f - inset;
    const float halfHeight = kHeight * 0.5f - inset;
    const float radius = std::max(0.0f, kCornerRadius - inset);
    const float px = std::abs(static_cast<float>(x) + 0.5f - kWidth * 0.5f) - (halfWidth - radius);
    const float py = std::abs(static_cast<float>(y) + 0.5f - kHeight * 0.5f) - (halfHeight - radius);
    const float outside = std::hypot(std::max(px, 0.0f), std::max(py, 0.0f));
    return outside + std::min(std::max(px, py), 0.0f) - radius;
}

float Coverage(float distance)
{
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// The symbol of one glyph: coverage in [0, 1] per pixel of a picture.
using Symbol = std::vector<float>;

// The font as fontconfig finds it for the family; the reason in `problem` when it is another
// family or lacks the tiles.
struct FontFile {
    std::string path;
    int index = 0;
};

std::optional<FontFile> FindFont(std::string& problem)
{
    if (!FcInit()) {
        problem = "fontconfig does not start";
        return std::nullopt;
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFamily));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        problem = std::string("fontconfig finds no font for the family \"") + kFamily + "\"";
        return std::nullopt;
    }
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    FcCharSet* characters = nullptr;
    int index = 0;
    FcPatternGetString(match, FC_FAMILY, 0, &family);
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetCharSet(match, FC_CHARSET, 0, &characters);
    const std::string familyName = family != nullptr ? reinterpret_cast<const char*>(family) : "";
    const std::string path = file != nullptr ? reinterpret_cast<const char*>(file) : "";
    const bool hasTiles = characters != nullptr && FcCharSetHasChar(characters, kFirstTile);
    FcPatternDestroy(match);
    if (familyName != kFamily) {
        problem = std::string("fontconfig matched \"") + familyName + "\" (" + path + ") for the family \"" +
                  kFamily + "\"";
        return std::nullopt;
    }
    if (!hasTiles || path.empty()) {
        problem = "\"" + path + "\" has no mahjong tile U+1F000";
        return std::nullopt;
    }
    return FontFile{path, index};
}

// A glyph rendered large: 8-bit coverage and where its top left pixel lies relative to the
// pen position (y up).
struct GlyphBitmap {
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    std::vector<std::uint8_t> coverage;

    float At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= rows)
            return 0.0f;
        return coverage[static_cast<std::size_t>(y) * width + x] / 255.0f;
    }
};

class Font {
public:
    ~Font()
    {
        if (m_face != nullptr)
            FT_Done_Face(m_face);
        if (m_library != nullptr)
            FT_Done_FreeType(m_library);
    }

    bool Open(const FontFile& file, std::string& problem)
    {
        if (FT_Init_FreeType(&m_library) != 0) {
            problem = "FreeType does not start";
            return false;
        }
        if (FT_New_Face(m_library, file.path.c_str(), file.index, &m_face) != 0 ||
            FT_Set_Pixel_Sizes(m_face, 0, kRenderPixels) != 0) {
            problem = "FreeType cannot open \"" + file.path + "\"";
            return false;
        }
        return true;
    }

    std::optional<GlyphBitmap> Render(char32_t character) const
    {
        const FT_UInt glyph = FT_Get_Char_Index(m_face, character);
        if (glyph == 0 || FT_Load_Glyph(m_face, glyph, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return std::nullopt;
        const FT_Bitmap& bitmap = m_face->glyph->bitmap;
        GlyphBitmap result;
        result.width = static_cast<int>(bitmap.width);
        result.rows = static_cast<int>(bitmap.rows);
        result.left = m_face->glyph->bitmap_left;
        result.top = m_face->glyph->bitmap_top;
        result.coverage.resize(static_cast<std::size_t>(result.width) * result.rows);
        for (int y = 0; y < result.rows; ++y)
            for (int x = 0; x < result.width; ++x)
                result.coverage[static_cast<std::size_t>(y) * result.width + x] = bitmap.buffer[y * bitmap.pitch + x];
        return result;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

// Where the glyphs draw their tile outline, in pen coordinates (x right, y down from the
// ascent line), and how thick it is. Every tile glyph shares the outline of U+1F000.
struct Outline {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    float thickness = 0.0f;
};

std::optional<Outline> MeasureOutline(const GlyphBitmap& tile)
{
    int firstX = tile.width;
    int lastX = -1;
    int firstY = tile.rows;
    int lastY = -1;
    for (int y = 0; y < tile.rows; ++y) {
        for (int x = 0; x < tile.width; ++x) {
            if (tile.At(x, y) <= 0.0f)
                continue;
            firstX = std::min(firstX, x);
            lastX = std::max(lastX, x);
            firstY = std::min(firstY, y);
            lastY = std::max(lastY, y);
        }
    }
    if (lastX < firstX || lastY < firstY)
        return std::nullopt;
    // The outline's stroke, across the middle of its left side.
    const int middle = (firstY + lastY) / 2;
    int thickness = 0;
    while (firstX + thickness <= lastX && tile.At(firstX + thickness, middle) > 0.0f)
        ++thickness;
    Outline outline;
    outline.left = static_cast<float>(tile.left + firstX);
    outline.right = static_cast<float>(tile.left + lastX + 1);
    outline.top = static_cast<float>(-tile.top + firstY);
    outline.bottom = static_cast<float>(-tile.top + lastY + 1);
    outline.thickness = static_cast<float>(thickness);
    return outline;
}

float Bilinear(const GlyphBitmap& glyph, float penX, float penY)
{
    const float x = penX - static_cast<float>(glyph.left) - 0.5f;
    const float y = penY + static_cast<float>(glyph.top) - 0.5f;
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    const float top = glyph.At(x0, y0) + (glyph.At(x0 + 1, y0) - glyph.At(x0, y0)) * fx;
    const float bottom = glyph.At(x0, y0 + 1) + (glyph.At(x0 + 1, y0 + 1) - glyph.At(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// The glyph's drawing inside its tile outline, scaled to fill the picture up to the margin.
Symbol SampleSymbol(const GlyphBitmap& glyph, const Outline& outline)
{
    // Inside the outline, clear of its stroke and the glyph's own space around it.
    const float band = outline.thickness * 2.0f + 2.0f;
    const float innerLeft = outline.left + band;
    const float innerTop = outline.top + band;
    const float innerWidth = outline.right - outline.left - 2.0f * band;
    const float innerHeight = outline.bottom - outline.top - 2.0f * band;
    const float scale = std::min((kWidth - 2.0f * kSymbolMargin) / innerWidth,
                                 (kHeight - 2.0f * kSymbolMargin) / innerHeight);
    const float offsetX = (kWidth - innerWidth * scale) * 0.5f;
    const float offsetY = (kHeight - innerHeight * scale) * 0.5f;

    Symbol symbol(static_cast<std::size_t>(kWidth) * kHeight, 0.0f);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            float sum = 0.0f;
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    const float u = (static_cast<float>(x) + (static_cast<float>(i) + 0.5f) / kSamples - offsetX) / scale;
                    const float v = (static_cast<float>(y) + (static_cast<float>(j) + 0.5f) / kSamples - offsetY) / scale;
                    if (u < 0.0f || v < 0.0f || u > innerWidth || v > innerHeight)
                        continue;
                    sum += Bilinear(glyph, innerLeft + u, innerTop + v);
                }
            }
            symbol[static_cast<std::size_t>(y) * kWidth + x] = sum / (kSamples * kSamples);
        }
    }
    return symbol;
}

// The colour of a suit's symbols.
Rgba SymbolColor(char32_t character)
{
    const unsigned index = static_cast<unsigned>(character - kFirstTile);
    if (index < 4)
        return Hex(0x1B2A4A); // winds
    if (index == 4)
        return Hex(0xB8262B); // red dragon
    if (index == 5)
        return Hex(0x1C7A3C); // green dragon
    if (index == 6)
        return Hex(0x2456A8); // white dragon
    if (index < 16)
        return Hex(0xA8231E); // characters
    if (index < 25)
        return Hex(0x1C7A3C); // bamboo
    if (index < 34)
        return Hex(0x1F4E9C); // circles
    if (index < 38)
        return Hex(0x8A2F8F); // flowers
    if (index < 42)
        return Hex(0xB5600E); // seasons
    return Hex(0x4A4A4A);     // joker
}

// A light tile, darker towards the bottom, with a thin rim and the symbol on it.
Image Face(const Symbol& symbol, const Rgba& tint, const Rgba& ink)
{
    Image image;
    const Rgba rim = Scaled(tint, 0.72f);
    for (int y = 0; y < kHeight; ++y) {
        const float shade = 1.03f - 0.08f * static_cast<float>(y) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const float distance = TileDistance(x, y, 0.5f);
            Rgba color = Scaled(tint, shade);
            color = Mix(color, rim, 1.0f - Coverage(distance + 1.5f));
            color = Mix(color, ink, symbol[static_cast<std::size_t>(y) * kWidth + x]);
            color.a = Coverage(distance);
            image.At(x, y) = color;
        }
    }
    return image;
}

// A tile seen from behind: the palette's back, with the back glyph's hatching in a lighter shade.
Image Back(const Symbol& hatching, const Palette& palette)
{
    Image image;
    for (int y = 0; y < kHeight; ++y) {
        const float shade = 1.05f - 0.12f * static_cast<float>(y) / kHeight;
        for (int x = 0; x < kWidth; ++x) {
            const float distance = TileDistance(x, y, 0.5f);
            Rgba color = Scaled(palette.back, shade);
            color = Mix(color, palette.backHatching, 0.6f * hatching[static_cast<std::size_t>(y) * kWidth + x]);
            color = Mix(color, palette.backRim, 1.0f - Coverage(distance + 1.5f));
            color.a = Coverage(distance);
            image.At(x, y) = color;
        }
    }
    return image;
}

// A translucent fill with a stronger border, laid over a face.
Image Overlay(const Rgba& fill, const Rgba& border, float borderWidth)
{
    Image image;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float distance = TileDistance(x, y, 0.5f);
            Rgba color = Mix(border, fill, Coverage(distance + borderWidth));
            color.a *= Coverage(distance);
            image.At(x, y) = color;
        }
    }
    return image;
}

// Black, fading out towards the edge.
Image Shadow()
{
    Image image;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float depth = -TileDistance(x, y, 0.0f);
            image.At(x, y) = Rgba{0.0f, 0.0f, 0.0f, 0.45f * std::clamp(depth / 6.0f, 0.0f, 1.0f)};
        }
    }
    return image;
}

// One slice of the tile's body: its colour with a darker edge.
Image Slice(const Rgba& body)
{
    Image image;
    const Rgba edge = Scaled(body, 0.7f);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const float distance = TileDistance(x, y, 0.5f);
            Rgba color = Mix(edge, body, Coverage(distance + 1.0f));
            color.a = Coverage(distance);
            image.At(x, y) = color;
        }
    }
    return image;
}

class Writer {
public:
    explicit Writer(std::filesystem::path folder)
        : m_folder(std::move(folder))
    {
    }

    // As PNG, through a file beside the target that is renamed over it. Stored without
    // compression: the pictures are small and not committed, and the game decodes them about
    // twice as fast so.
    bool Write(const std::string& name, const Image& image)
    {
        return Write(name, kWidth, kHeight, [&image](int x, int y) { return image.At(x, y); });
    }

    // A picture of any size, pixel by pixel.
    template <class Pixel>
    bool Write(const std::string& name, int width, int height, const Pixel& pixelAt)
    {
        FIBITMAP* bitmap = FreeImage_Allocate(width, height, 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
        if (bitmap == nullptr)
            return Fail(name, "no bitmap");
        for (int y = 0; y < height; ++y) {
            // FreeImage keeps the bottom row first.
            BYTE* row = FreeImage_GetScanLine(bitmap, height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const Rgba pixel = pixelAt(x, y);
                const auto byte = [](float value) {
                    return static_cast<BYTE>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
                };
                row[FI_RGBA_RED] = byte(pixel.r);
                row[FI_RGBA_GREEN] = byte(pixel.g);
                row[FI_RGBA_BLUE] = byte(pixel.b);
                row[FI_RGBA_ALPHA] = byte(pixel.a);
                row += 4;
            }
        }
        const std::filesystem::path target = m_folder / name;
        const std::filesystem::path temporary = m_folder / (name + ".tmp");
        const bool saved = FreeImage_Save(FIF_PNG, bitmap, temporary.c_str(), PNG_Z_NO_COMPRESSION) != 0;
        FreeImage_Unload(bitmap);
        if (!saved)
            return Fail(name, "not written");
        std::error_code error;
        std::filesystem::rename(temporary, target, error);
        if (error)
            return Fail(name, error.message().c_str());
        ++m_written;
        return true;
    }

    int Written() const { return m_written; }

private:
    bool Fail(const std::string& name, const char* why)
    {
        std::fprintf(stderr, "verdalune-tilegen: %s: %s\n", (m_folder / name).c_str(), why);
        return false;
    }

    std::filesystem::path m_folder;
    int m_written = 0;
};

std::string TileName(char32_t character, const char* variant)
{
    char name[32];
    std::snprintf(name, sizeof(name), "tile_%x%s.png", static_cast<unsigned>(character), variant);
    return name;
}

int Generate(const std::filesystem::path& folder, const Palette& palette)
{
    std::string problem;
    const std::optional<FontFile> file = FindFont(problem);
    if (!file) {
        std::fprintf(stderr, "verdalune-tilegen: %s; the tile faces need the Debian package fonts-noto-core\n",
                     problem.c_str());
        return 1;
    }
    Font font;
    if (!font.Open(*file, problem)) {
        std::fprintf(stderr, "verdalune-tilegen: %s\n", problem.c_str());
        return 1;
    }
    const std::optional<GlyphBitmap> first = font.Render(kFirstTile);
    const std::optional<Outline> outline = first ? MeasureOutline(*first) : std::nullopt;
    if (!outline) {
        std::fprintf(stderr, "verdalune-tilegen: \"%s\" draws no tile for U+1F000\n", file->path.c_str());
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    Writer writer(folder);

    bool ok = true;
    // The chooser's thumbnail: three faces side by side.
    constexpr char32_t kThumbFaces[] = {kFirstTile + 4, kFirstTile + 18, kFirstTile + 29};
    std::vector<Image> thumbFaces;
    for (char32_t character = kFirstTile; character <= kBack; ++character) {
        const std::optional<GlyphBitmap> glyph = font.Render(character);
        if (!glyph) {
            std::fprintf(stderr, "verdalune-tilegen: \"%s\" has no glyph U+%X\n", file->path.c_str(),
                         static_cast<unsigned>(character));
            return 1;
        }
        const Symbol symbol = SampleSymbol(*glyph, *outline);
        if (character == kBack) {
            ok = writer.Write("tile_back.png", Back(symbol, palette)) && ok;
            continue;
        }
        const Rgba ink = SymbolColor(character);
        const Image face = Face(symbol, palette.plain, ink);
        ok = writer.Write(TileName(character, ""), face) && ok;
        ok = writer.Write(TileName(character, "_bonus"), Face(symbol, palette.bonus, ink)) && ok;
        ok = writer.Write(TileName(character, "_goal"), Face(symbol, palette.goal, ink)) && ok;
        if (std::find(std::begin(kThumbFaces), std::end(kThumbFaces), character) != std::end(kThumbFaces))
            thumbFaces.push_back(face);
    }
    ok = writer.Write("shadow.png", Shadow()) && ok;
    ok = writer.Write("mark.png", Overlay(Hex(0xFFC21A, 0.32f), Hex(0xE8860C, 0.95f), 3.0f)) && ok;
    ok = writer.Write("hover.png", Overlay(Hex(0xFFFFFF, 0.22f), Hex(0xFFFFFF, 0.75f), 2.0f)) && ok;
    ok = writer.Write("tip.png", Overlay(Hex(0x3CC8FF, 0.30f), Hex(0x1597D6, 0.95f), 3.0f)) && ok;
    ok = writer.Write("slice_ivory.png", Slice(palette.sliceFace)) && ok;
    ok = writer.Write("slice_green.png", Slice(palette.sliceBack)) && ok;
    ok = writer.Write("slice_rev_ivory.png", Slice(palette.sliceReversedFace)) && ok;
    ok = writer.Write("slice_rev_green.png", Slice(palette.sliceReversedBack)) && ok;
    // 160 x 120, the faces 10 pixels apart and centred, on nothing.
    ok = writer.Write("thumb.png", kThumbWidth, kThumbHeight, [&thumbFaces](int x, int y) {
        const int left = (kThumbWidth - 3 * kWidth - 2 * kThumbGap) / 2;
        const int top = (kThumbHeight - kHeight) / 2;
        const int slot = (x - left) / (kWidth + kThumbGap);
        const int fx = x - left - slot * (kWidth + kThumbGap);
        const int fy = y - top;
        if (x < left || slot >= static_cast<int>(thumbFaces.size()) || fx >= kWidth || fy < 0 || fy >= kHeight)
            return Rgba{};
        return thumbFaces[static_cast<std::size_t>(slot)].At(fx, fy);
    }) && ok;
    if (!ok)
        return 1;
    std::printf("verdalune-tilegen: %d pictures from %s in %s\n", writer.Written(), file->path.c_str(), folder.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const Palette* palette = argc >= 2 && argc <= 3 ? &kPalettes[0] : nullptr;
    if (argc == 3) {
        palette = nullptr;
        for (const Palette& known : kPalettes) {
            if (std::string(argv[2]) == known.name)
                palette = &known;
        }
    }
    if (palette == nullptr) {
        std::fprintf(stderr, "usage: verdalune-tilegen <folder> [CLASSIC|JADE]\n");
        return 2;
    }
    FreeImage_Initialise(FALSE);
    const int result = Generate(argv[1], *palette);
    FreeImage_DeInitialise();
    FcFini();
    return result;
}
