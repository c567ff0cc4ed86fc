#include "engine/plugins/fontplugin/FTFont.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/error.h"
#include "engine/engine/rendering/BinPacker.h"
#include "engine/engine/rendering/Display.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/resources/FileBuffer.h"
#include "engine/engine/resources/MyEngine.h"
#include "engine/engine/text/FontManager.h"
#include "engine/engine/text/IFontGlyphEntry.h"
#include "engine/engine/text/IFontResourceHandle.h"
#include "engine/plugins/fontplugin/FreetypeFontFactory.h"

namespace Font {
namespace {

using Engine::IFontGlyphEntry;
using Packer = Engine::BinPacker<std::uint32_t>;

constexpr auto kRetryWait = std::chrono::milliseconds(10);

// Writes to the common log only: the factory has no log file of its own.
void LogGlyphError(const wchar_t* what, std::uint16_t character, int code)
{
    if (!Engine::Log::IsReported(Engine::LogSeverity::ERR, Engine::LogLevel::L0) ||
        !(Engine::Log::IsOutputEnabled(L"FONT") || Engine::Log::IsConsoleEnabled(L"FONT")))
        return;
    Engine::Log(Engine::LogSeverity::ERR, Engine::LogLevel::L0, L"FONT").Get(nullptr)
        << "Font::FTFont::createGlyph" << what << static_cast<wchar_t>(character) << " Error: " << code;
}

// A size in 26.6 units: pixels x 64 cut towards zero, at least 64.
FT_F26Dot6 SizeUnits(float pixels)
{
    const float units = pixels * 64.0f;
    if (!(units >= 64.0f))
        return 64;
    return static_cast<FT_F26Dot6>(std::min(units, 1.0e9f));
}

// Width and height request of one pixel size each; 0 takes the other side.
void SizePair(float width, float height, FT_F26Dot6& w, FT_F26Dot6& h)
{
    if (width <= 0.0f)
        width = height;
    if (height <= 0.0f)
        height = width;
    w = SizeUnits(width);
    h = SizeUnits(height);
}

const std::uint8_t* BitmapRow(const FT_Bitmap& bitmap, unsigned int y)
{
    if (bitmap.pitch >= 0)
        return bitmap.buffer + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.pitch);
    return bitmap.buffer + static_cast<std::size_t>(bitmap.rows - 1 - y) * static_cast<std::size_t>(-bitmap.pitch);
}

Engine::RECTANGLE<float> Shrunk(const Engine::RECTANGLE<std::uint32_t>& rect)
{
    return {static_cast<float>(rect.L + 1), static_cast<float>(rect.T + 1), static_cast<float>(rect.R - 1),
            static_cast<float>(rect.B - 1)};
}

Engine::Texture2D::Rect LockRect(const Engine::RECTANGLE<float>& rect)
{
    return {static_cast<std::int32_t>(rect.L), static_cast<std::int32_t>(rect.T), static_cast<std::int32_t>(rect.R),
            static_cast<std::int32_t>(rect.B)};
}

// Exact squared Euclidean distance to the nearest feature cell, one dimension (Felzenszwalb and
// Huttenlocher's lower envelope of parabolas); f holds 0 at features and kFar elsewhere.
constexpr float kFar = 1.0e20f;

void Transform1D(const float* f, std::size_t n, float* d, std::vector<std::size_t>& v, std::vector<float>& z)
{
    v.resize(n);
    z.resize(n + 1);
    std::size_t k = 0;
    v[0] = 0;
    z[0] = -std::numeric_limits<float>::infinity();
    z[1] = std::numeric_limits<float>::infinity();
    for (std::size_t q = 1; q < n; ++q) {
        const auto fq = static_cast<double>(f[q]);
        const auto dq = static_cast<double>(q);
        double s = 0.0;
        for (;;) {
            const std::size_t p = v[k];
            const auto dp = static_cast<double>(p);
            s = ((fq + dq * dq) - (static_cast<double>(f[p]) + dp * dp)) / (2.0 * dq - 2.0 * dp);
            if (s <= static_cast<double>(z[k]) && k > 0) {
                --k;
                continue;
            }
            break;
        }
        if (s <= static_cast<double>(z[k])) {
            // Only reachable for k == 0: the new parabola takes over the whole envelope.
            v[0] = q;
            z[0] = -std::numeric_limits<float>::infinity();
            z[1] = std::numeric_limits<float>::infinity();
            continue;
        }
        ++k;
        v[k] = q;
        z[k] = static_cast<float>(s);
        z[k + 1] = std::numeric_limits<float>::infinity();
    }
    k = 0;
    for (std::size_t q = 0; q < n; ++q) {
        while (z[k + 1] < static_cast<float>(q))
            ++k;
        const double diff = static_cast<double>(q) - static_cast<double>(v[k]);
        d[q] = static_cast<float>(std::min(diff * diff + static_cast<double>(f[v[k]]), 1.0e20));
    }
}

// Squared distances over a grid of w x h cells to the nearest cell marked in features.
std::vector<float> DistanceTransform(const std::vector<std::uint8_t>& features, std::size_t w, std::size_t h)
{
    std::vector<float> grid(w * h);
    for (std::size_t i = 0; i < grid.size(); ++i)
        grid[i] = features[i] ? 0.0f : kFar;
    std::vector<float> line(std::max(w, h));
    std::vector<float> out(std::max(w, h));
    std::vector<std::size_t> v;
    std::vector<float> z;
    for (std::size_t x = 0; x < w; ++x) {
        for (std::size_t y = 0; y < h; ++y)
            line[y] = grid[y * w + x];
        Transform1D(line.data(), h, out.data(), v, z);
        for (std::size_t y = 0; y < h; ++y)
            grid[y * w + x] = out[y];
    }
    for (std::size_t y = 0; y < h; ++y) {
        Transform1D(&grid[y * w], w, out.data(), v, z);
        std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(w), grid.begin() + static_cast<std::ptrdiff_t>(y * w));
    }
    return grid;
}

} // namespace

FTFont::FTFont(FreetypeFontFactory& factory, const std::wstring& name)
    : Engine::IFont(&factory, name)
    , m_ftFactory(factory)
{
    if (name.empty())
        EnsureName();
    factory.SignalPagesReleased.connect(this, &FTFont::onPagesReleased);
    try {
        Engine::MyEngine::Instance().GetDisplay()->ModeChangedSignal.connect(this, &FTFont::onDisplayModeChanged);
    } catch (const Engine::error&) {
        // No display: no mode changes to follow.
    }
}

FTFont::~FTFont()
{
    disconnect_all();
    if (m_face)
        FT_Done_Face(m_face);
}

std::uint32_t FTFont::EffectiveMultiplier() const
{
    const std::uint32_t multiplier = m_ftFactory.GetMultiplier();
    const float size = std::max(GetHeight(true), GetWidth(true));
    if (size <= 0.0f || static_cast<float>(multiplier) * size <= static_cast<float>(kMaxRenderSize))
        return multiplier;
    return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(static_cast<float>(kMaxRenderSize) / size));
}

std::int32_t FTFont::Create()
{
    if (m_created)
        return 0;
    FT_Library library = m_ftFactory.GetLibrary();
    std::shared_ptr<Engine::IFontResourceHandle> resource;
    try {
        resource = Engine::MyEngine::Instance().GetFontManager()->GetFontResource(m_fontName);
    } catch (const Engine::error&) {
    }
    if (!resource)
        return 0;
    if (const auto& bytes = resource->GetBuffer(); bytes && bytes->GetSize() > 0)
        m_faceBytes = bytes;
    if (library && m_faceBytes) {
        FT_Open_Args args{};
        args.flags = FT_OPEN_MEMORY;
        args.memory_base = m_faceBytes->GetData();
        args.memory_size = static_cast<FT_Long>(m_faceBytes->GetSize());
        FT_Face face = nullptr;
        if (FT_Open_Face(library, &args, 0, &face) == 0)
            m_face = face;
    }
    if (m_face) {
        FT_F26Dot6 w = 0;
        FT_F26Dot6 h = 0;
        SizePair(GetWidth(true), GetHeight(true), w, h);
        FT_Set_Char_Size(m_face, w, h, 72, 72);
        m_lineHeight = static_cast<float>(m_face->size->metrics.ascender - m_face->size->metrics.descender) / 64.0f;
    }
    m_created = true;
    return 0;
}

int FTFont::RequestSize(std::uint32_t multiplier)
{
    FT_F26Dot6 w = 0;
    FT_F26Dot6 h = 0;
    const auto m = static_cast<float>(multiplier);
    SizePair(m * GetWidth(true), m * GetHeight(true), w, h);
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
    request.width = w;
    request.height = h;
    request.horiResolution = 72;
    request.vertResolution = 72;
    return FT_Request_Size(m_face, &request);
}

void FTFont::ApplySize()
{
    if (!m_face)
        return;
    if (RequestSize(1) == 0)
        m_lineHeight = GetHeight(true) * m_lineSpacing;
    else
        m_lineHeight =
            static_cast<float>(m_face->size->metrics.ascender - m_face->size->metrics.descender) / 64.0f * m_lineSpacing;
}

void FTFont::SetLineSpacing(float spacing)
{
    m_lineSpacing = spacing;
    if (m_created && m_face)
        m_lineHeight =
            static_cast<float>(m_face->size->metrics.ascender - m_face->size->metrics.descender) / 64.0f * spacing;
}

void FTFont::SetHeight(std::uint32_t height)
{
    IFont::SetHeight(std::min(height, kMaxSize));
    DropGlyphs();
}

void FTFont::SetWidth(std::uint32_t width)
{
    IFont::SetWidth(std::min(width, kMaxSize));
    DropGlyphs();
}

void FTFont::SetSize(std::int32_t size)
{
    IFont::SetSize(size);
    DropGlyphs();
}

void FTFont::SetFontName(const std::wstring& faceName)
{
    IFont::SetFontName(faceName);
    DropGlyphs();
}

void FTFont::DropGlyphs()
{
    std::vector<std::shared_ptr<Engine::Texture2D>> pages;
    {
        const Engine::RWLock::Hold hold = m_glyphLock.LockExclusive();
        m_glyphs.clear();
        pages = m_pages;
        m_glyphLock.Unlock(hold);
    }
    m_ftFactory.ReleasePages(pages);
}

std::shared_ptr<IFontGlyphEntry> FTFont::GetGlyph(std::uint16_t character)
{
    if (!m_created)
        return nullptr;
    for (int attempt = 1;; ++attempt) {
        const Engine::RWLock::Hold hold = m_glyphLock.LockExclusive();
        const auto cached = m_glyphs.find(character);
        if (cached != m_glyphs.end() && !m_failedCharacters.contains(character)) {
            std::shared_ptr<IFontGlyphEntry> entry = cached->second;
            m_glyphLock.Unlock(hold);
            return entry;
        }
        auto entry = std::make_shared<IFontGlyphEntry>();
        m_glyphs[character] = entry;
        entry->character = character;
        entry->hasImage = false;
        if (!m_face) {
            // A face that did not open: glyphs without image, and no FreeType call.
            entry->advance = GetWidth(true);
            entry->lineHeight = m_lineHeight;
            m_glyphLock.Unlock(hold);
            return entry;
        }
        ApplySize();
        const std::uint32_t multiplier = EffectiveMultiplier();
        const bool distance = m_ftFactory.GetCreateDistanceField();
        GlyphCoverage coverage;
        if (!createGlyph(*entry, multiplier, distance ? &coverage : nullptr, !distance)) {
            if (attempt < kMaxAttempts) {
                m_failedCharacters[character] = attempt;
                m_glyphLock.Unlock(hold);
                std::this_thread::sleep_for(kRetryWait);
                continue;
            }
            // Given up: an entry without image from now on.
            m_failedCharacters.erase(character);
            *entry = IFontGlyphEntry();
            entry->character = character;
            entry->hasImage = false;
            entry->advance = GetWidth(true);
            entry->lineHeight = m_lineHeight;
            m_glyphLock.Unlock(hold);
            if (Engine::Log::IsReported(Engine::LogSeverity::ERR, Engine::LogLevel::L0))
                Engine::Log(Engine::LogSeverity::ERR, Engine::LogLevel::L0, L"FONT").Get(nullptr)
                    << "Font::FTFont::GetGlyph" << " " << GetName() << ": character " << character << " failed "
                    << attempt << " times; drawn as nothing";
            return entry;
        }
        m_failedCharacters.erase(character);
        const auto m = static_cast<float>(multiplier);
        entry->advance /= m;
        entry->lineHeight /= m;
        entry->offsetX /= m;
        entry->offsetY /= m;
        entry->width = static_cast<std::int32_t>(static_cast<std::uint32_t>(entry->width) / multiplier);
        entry->height /= multiplier;
        if (distance) {
            CreateDistanceField(*entry, multiplier, coverage);
        } else {
            entry->scaleX = 1.0f / m;
            entry->scaleY = 1.0f / m;
        }
        m_glyphLock.Unlock(hold);
        return entry;
    }
}

bool FTFont::createGlyph(IFontGlyphEntry& entry, std::uint32_t multiplier, GlyphCoverage* coverage, bool useTexture)
{
    if (const int error = RequestSize(multiplier); error != 0) {
        LogGlyphError(L" Error FT_Set_Char_Size: ", entry.character, error);
        return false;
    }
    const float m = static_cast<float>(multiplier);
    const float fullHeight = m * GetHeight(true);
    const FT_UInt index = FT_Get_Char_Index(m_face, entry.character);
    const auto noGlyph = [&] {
        entry.advance = m * GetWidth(true);
        entry.lineHeight = static_cast<float>(m_face->size->metrics.height) / 64.0f;
        return true;
    };
    if (!m_face->charmap || index == 0)
        return noGlyph();
    if (const int error = FT_Load_Glyph(m_face, index, FT_LOAD_DEFAULT); error != 0) {
        LogGlyphError(L" Error FT_Load_Glyph: ", entry.character, error);
        return false;
    }
    FT_Render_Glyph(m_face->glyph, FT_RENDER_MODE_NORMAL);
    const FT_GlyphSlot slot = m_face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Anything but an 8-bit bitmap (or none at all) counts as a character without glyph.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || (bitmap.width > 0 && bitmap.rows > 0 && !bitmap.buffer) ||
        (bitmap.width > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY))
        return noGlyph();
    entry.advance = static_cast<float>(slot->advance.x) / 64.0f;
    entry.lineHeight = static_cast<float>(m_face->size->metrics.height) / 64.0f;
    if (bitmap.width == 0 || bitmap.rows == 0) {
        entry.offsetX = 0.0f;
        entry.offsetY = fullHeight * 0.5f;
        return true;
    }
    std::optional<GlyphRect> packed;
    if (useTexture) {
        packed = AllocateGlyphRect(bitmap.width + 2, bitmap.rows + 2);
        if (!packed)
            return false;
        entry.texture = packed->page;
        entry.texRect = Shrunk(packed->rect);
    }
    entry.width = static_cast<std::int32_t>(bitmap.width);
    entry.height = bitmap.rows;
    entry.hasImage = true;
    entry.offsetX = static_cast<float>(slot->bitmap_left);
    entry.offsetY = fullHeight - static_cast<float>(slot->bitmap_top);

    bool locked = false;
    if (useTexture) {
        locked = entry.texture && entry.texture->Lock(LockRect(entry.texRect), Engine::LockFlags::READ_WRITE, 0);
        if (!locked)
            return true;
    }
    const std::uint32_t minIntensity = m_ftFactory.GetMinIntensity();
    if (coverage) {
        coverage->width = static_cast<std::int32_t>(bitmap.width);
        coverage->height = static_cast<std::int32_t>(bitmap.rows);
        coverage->inside.assign(static_cast<std::size_t>(bitmap.width + 2) * (bitmap.rows + 2), 0);
    }
    for (unsigned int y = 0; y < bitmap.rows; ++y) {
        const std::uint8_t* row = BitmapRow(bitmap, y);
        for (unsigned int x = 0; x < bitmap.width; ++x) {
            const std::uint8_t c = row[x];
            if (locked)
                entry.texture->SetPixel(Engine::Texture2D::Color(1.0f, 1.0f, 1.0f, static_cast<float>(c) / 255.0f), x, y);
            if (coverage && c >= minIntensity) {
                coverage->inside[static_cast<std::size_t>(y + 1) * (bitmap.width + 2) + x + 1] = 1;
                coverage->anyInside = true;
            }
        }
    }
    if (locked)
        entry.texture->Unlock(0);
    return true;
}

std::optional<FTFont::GlyphRect> FTFont::AllocateGlyphRect(std::uint32_t width, std::uint32_t height)
{
    const auto tryPage = [&](const std::shared_ptr<Engine::Texture2D>& page) -> std::optional<GlyphRect> {
        if (!page || !page->HasComponent<Packer>())
            return std::nullopt;
        const auto node = page->GetComponent<Packer>()->Insert(width, height);
        if (!node)
            return std::nullopt;
        return GlyphRect{page, Engine::RECTANGLE<std::uint32_t>(node->left, node->top, node->right, node->bottom)};
    };
    for (const auto& page : m_pages) {
        if (auto found = tryPage(page))
            return found;
    }
    for (const auto& page : m_ftFactory.GetPages()) {
        if (std::find(m_pages.begin(), m_pages.end(), page) != m_pages.end())
            continue;
        if (auto found = tryPage(page)) {
            m_pages.push_back(page);
            return found;
        }
    }
    const std::uint32_t size = m_ftFactory.GetTextureSize();
    if (width > size || height > size)
        return std::nullopt;
    auto page = m_ftFactory.CreatePage();
    auto found = tryPage(page);
    if (found)
        m_pages.push_back(page);
    return found;
}

void FTFont::CreateDistanceField(IFontGlyphEntry& entry, std::uint32_t multiplier, const GlyphCoverage& coverage)
{
    const std::uint32_t d = m_ftFactory.GetDistanceFieldSize();
    const auto w = static_cast<std::uint32_t>(entry.width);
    const std::uint32_t h = entry.height;
    const auto packed = AllocateGlyphRect(w + 2 * d + 2, h + 2 * d + 2);
    if (!packed)
        return;
    entry.texture = packed->page;
    entry.texRect = Shrunk(packed->rect);
    entry.offsetX -= static_cast<float>(d);
    entry.offsetY -= static_cast<float>(d);
    if (!entry.texture->Lock(LockRect(entry.texRect), Engine::LockFlags::DISCARD, 0))
        return;

    const auto m = static_cast<std::int32_t>(multiplier);
    const std::int32_t s = static_cast<std::int32_t>(d) * m;
    // A grid over every sample point (from -S to the bitmap's size + S) and the frame.
    const std::int32_t margin = s + 1;
    const std::int32_t gridW = coverage.width + 2 * margin;
    const std::int32_t gridH = coverage.height + 2 * margin;
    const auto cells = static_cast<std::size_t>(gridW) * static_cast<std::size_t>(gridH);
    std::vector<std::uint8_t> insideCells(cells, 0);
    std::vector<std::uint8_t> outsideCells(cells, 0);
    const std::int32_t frameW = coverage.width + 2;
    for (std::int32_t y = -1; y <= coverage.height; ++y) {
        for (std::int32_t x = -1; x <= coverage.width; ++x) {
            const bool in = !coverage.inside.empty() &&
                            coverage.inside[static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(frameW) +
                                            static_cast<std::size_t>(x + 1)] != 0;
            const auto cell = static_cast<std::size_t>(y + margin) * static_cast<std::size_t>(gridW) +
                              static_cast<std::size_t>(x + margin);
            (in ? insideCells : outsideCells)[cell] = 1;
        }
    }
    const bool anyInside = coverage.anyInside;
    const std::vector<float> toOutside = DistanceTransform(outsideCells, static_cast<std::size_t>(gridW),
                                                           static_cast<std::size_t>(gridH));
    const std::vector<float> toInside = anyInside ? DistanceTransform(insideCells, static_cast<std::size_t>(gridW),
                                                                      static_cast<std::size_t>(gridH))
                                                  : std::vector<float>();
    const float span = static_cast<float>(s);
    const std::uint32_t fieldW = w + 2 * d;
    const std::uint32_t fieldH = h + 2 * d;
    const float samples = static_cast<float>(m * m);
    for (std::uint32_t y = 0; y < fieldH; ++y) {
        for (std::uint32_t x = 0; x < fieldW; ++x) {
            float sum = 0.0f;
            for (std::int32_t j = 0; j < m; ++j) {
                for (std::int32_t i = 0; i < m; ++i) {
                    const std::int32_t px = static_cast<std::int32_t>(x) * m - s + i;
                    const std::int32_t py = static_cast<std::int32_t>(y) * m - s + j;
                    const std::int32_t gx = px + margin;
                    const std::int32_t gy = py + margin;
                    const bool onGrid = gx >= 0 && gy >= 0 && gx < gridW && gy < gridH;
                    const std::size_t cell = onGrid ? static_cast<std::size_t>(gy) * static_cast<std::size_t>(gridW) +
                                                          static_cast<std::size_t>(gx)
                                                    : 0;
                    if (onGrid && insideCells[cell]) {
                        const float distance = std::max(std::sqrt(toOutside[cell]) - 1.0f, 0.0f);
                        sum += distance < span ? 0.5f + distance / (2.0f * span) : 1.0f;
                    } else {
                        const float distance = anyInside && onGrid ? std::sqrt(toInside[cell])
                                                                   : std::numeric_limits<float>::infinity();
                        sum += distance < span ? 0.5f - distance / (2.0f * span) : 0.0f;
                    }
                }
            }
            entry.texture->SetPixel(Engine::Texture2D::Color(1.0f, 1.0f, 1.0f, sum / samples), x, y);
        }
    }
    entry.texture->Unlock(0);
}

int FTFont::onPagesReleased(std::vector<std::shared_ptr<Engine::Texture2D>>& pages)
{
    const Engine::RWLock::Hold hold = m_glyphLock.LockExclusive();
    const auto released = [&](const std::shared_ptr<Engine::Texture2D>& page) {
        return std::find(pages.begin(), pages.end(), page) != pages.end();
    };
    std::erase_if(m_pages, released);
    std::erase_if(m_glyphs, [&](const auto& glyph) { return glyph.second->texture && released(glyph.second->texture); });
    m_glyphLock.Unlock(hold);
    return 0;
}

int FTFont::onDisplayModeChanged(const Engine::DisplayModeFullscreen&)
{
    std::map<std::uint16_t, std::shared_ptr<IFontGlyphEntry>> glyphs;
    {
        const Engine::RWLock::Hold hold = m_glyphLock.LockExclusive();
        glyphs.swap(m_glyphs);
        m_pages.clear();
        m_glyphLock.Unlock(hold);
    }
    if (FreetypeFontFactory::RecreateAllGlyphs()) {
        for (const auto& glyph : glyphs)
            GetGlyph(glyph.first);
    }
    return 0;
}

std::vector<std::shared_ptr<Engine::Texture2D>> FTFont::GetPages() const
{
    const Engine::RWLock::Hold hold = m_glyphLock.LockShared();
    auto pages = m_pages;
    m_glyphLock.Unlock(hold);
    return pages;
}

std::size_t FTFont::GetCachedGlyphCount() const
{
    const Engine::RWLock::Hold hold = m_glyphLock.LockShared();
    const std::size_t count = m_glyphs.size();
    m_glyphLock.Unlock(hold);
    return count;
}

} // namespace Font
