// The board reader of BaseLevel: board files into tiles and place records.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/engine/foundation/Log.h"
#include "engine/engine/foundation/LogSource.h"
#include "engine/engine/foundation/Node.h"
#include "engine/engine/rendering/IRenderer.h"
#include "engine/engine/rendering/Texture2D.h"
#include "engine/engine/rendering/TextureLoadParams.h"
#include "engine/engine/rendering/TextureManager.h"
#include "engine/engine/resources/NodeFile.h"
#include "mahjongg/level/BaseLevel.h"
#include "mahjongg/tiles/BoardPosition.h"
#include "mahjongg/tiles/LevelDescription.h"
#include "mahjongg/tiles/MahjonggPropertys.h"
#include "mahjongg/tiles/MahjonggTyp.h"
#include "mahjongg/tiles/SteinSet.h"
#include "mahjongg/tiles/Stein.h"

namespace Mahjongg {
namespace {

// Turns the XML node of a board into tiles and place records. LoadBoard reads three sources in a
// fixed order: pictures whose pixels stand for tiles, single STEIN entries, then MATRIX grids. All
// three go through one BoardBuilder, which applies the shared entry bound, counts the roles in the
// level description and appends to the caller's containers. Since the bound is shared, the order
// of the sources decides which entries survive on an oversized board. The small readers at the top
// replace missing or unusable values with defaults before the builder sees them.
constinit Engine::LogSource s_log(L"BaseLevel", L"MAHJONGG");

constexpr const wchar_t* kLoadBoard = L"Mahjongg::BaseLevel::LoadBoard";
// Texture lists one board loads at most, and pixels one board picture is scanned for.
constexpr std::size_t kMaxTextureFiles = 64;
constexpr std::size_t kMaxPicturePixels = std::size_t(1) << 16;
constexpr float kDefaultFreeDistance = 1.25f;

// Keys carry alpha in the top byte, then red, green and blue, which is the order ToArgb packs in.
// Their alpha is FF because the picture scan drops every pixel that is not fully opaque.
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kYellow = 0xFFFFFF00u;
constexpr std::uint32_t kBlack = 0xFF000000u;

void Warn(const std::wstring& message)
{
    if (s_log.IsEnabled(Engine::LogSeverity::WARN, Engine::LogLevel::L0))
        Engine::Log(s_log, Engine::LogSeverity::WARN, Engine::LogLevel::L0).Get() << kLoadBoard << L": " << message;
}

// ARGB of a colour whose channels are whole bytes; anything else matches none of the keys.
bool ToArgb(const Engine::Texture2D::Color& color, std::uint32_t& argb)
{
    argb = 0;
    // Channel 3 goes first and is shifted up into the top byte. A colour of 0, 0, 1 with alpha 1
    // packs as FF, 00, 00, FF and so equals kBlue.
    for (const int channel : {3, 0, 1, 2}) {
        const float scaled = color[channel] * 255.0f;
        const float rounded = std::round(scaled);
        // The tolerance absorbs float noise around a whole byte, while 0.5 scales to 127.5 and is
        // refused. The negated comparison also refuses NaN and infinity. On refusal argb holds a
        // partial value, so callers must test the result first.
        if (!(std::fabs(scaled - rounded) < 1e-3f) || rounded < 0.0f || rounded > 255.0f)
            return false;
        argb = (argb << 8) | static_cast<std::uint32_t>(rounded);
    }
    return true;
}

SteinTyp::Enumeration ReadRole(const Engine::XML::Node& node)
{
    std::wstring text;
    if (!node.GetAttribute(text, L"TYP"))
        return SteinTyp::NORMAL;
    // The number is range-checked before the cast, so an unknown name that maps outside NORMAL to
    // END - 1 becomes NORMAL. Add uses the role as a subscript and relies on this.
    const std::int32_t role = SteinTyp::FromString(text);
    return role >= SteinTyp::NORMAL && role < SteinTyp::END ? static_cast<SteinTyp::Enumeration>(role)
                                                             : SteinTyp::NORMAL;
}

cml::vector2f ReadPair(const Engine::XML::Node& node, const wchar_t* key, const cml::vector2f& fallback)
{
    cml::vector2f value = fallback;
    node.ReadVector2(key, value);
    return value;
}

std::int32_t ReadLayer(const Engine::XML::Node& node)
{
    std::int32_t layer = 0;
    node.GetAttribute(layer, L"EBENE");
    return layer;
}

// A cell count from a float: nothing below 1 or not a number, and never more than can be made.
std::size_t CellCount(float value)
{
    // Written as a negation so that NaN, which fails every comparison, also ends up as 0.
    if (!(value >= 1.0f))
        return 0;
    // The cap comes before the cast, because converting a float too large for the integer type is
    // undefined. Fractions are cut off, so 2.9 gives 2 cells. Skip counts for huge grids are
    // therefore worked out from the capped sizes, not from the numbers in the file.
    return static_cast<std::size_t>(std::min(value, static_cast<float>(BaseLevel::kMaxBoardEntries + 1)));
}

struct Area {
    SteinTyp::Enumeration role;
    cml::vector2f topLeft;
    cml::vector2f bottomRight;

    // Both corners are inclusive: corners (1, 1) and (2, 2) cover four cells. Coordinates are cell
    // indices within the grid, without the origin of the matrix.
    bool Contains(float x, float y) const
    {
        return topLeft[0] <= x && x <= bottomRight[0] && topLeft[1] <= y && y <= bottomRight[1];
    }
};

// Turns board entries into tiles and place records, counting them against the file's bound.
class BoardBuilder {
public:
    // Keeps references only, so everything passed in must outlive the builder. Tiles are also
    // handed the address of the render flag.
    BoardBuilder(BaseLevel::Tiles& tiles, BaseLevel::Places& places, bool& hasGoal, LevelDescription& description,
                 const std::shared_ptr<MahjonggPropertys>& options, const std::atomic<bool>& renderFlag)
        : m_tiles(tiles)
        , m_places(places)
        , m_hasGoal(hasGoal)
        , m_description(description)
        , m_options(options)
        , m_renderFlag(renderFlag)
    {
    }

    // Reports the skipped entries of all sources in one message, when the builder goes out of
    // scope at the end of LoadBoard.
    ~BoardBuilder()
    {
        if (m_skipped != 0)
            Warn(std::to_wstring(m_skipped) + L" entries beyond the first " +
                 std::to_wstring(BaseLevel::kMaxBoardEntries) + L" skipped");
    }

    bool Full() const { return m_made >= BaseLevel::kMaxBoardEntries; }
    void Skip(std::size_t count) { m_skipped += count; }

    // The new tile, or null when the entry was skipped or is an empty place.
    Stein* Add(const cml::vector2f& position, std::int32_t layer, SteinTyp::Enumeration role)
    {
        // Tested before the bound, so a non-finite entry uses up none of it and is counted
        // separately even when the board is full.
        if (!std::isfinite(position[0]) || !std::isfinite(position[1])) {
            ++m_nonFinite;
            return nullptr;
        }
        if (Full()) {
            ++m_skipped;
            return nullptr;
        }
        ++m_made;
        // The index is the slot the tile takes in m_tiles if it is kept. A tile is built for an
        // empty place too, because the place record takes its pose from it.
        auto tile = std::make_shared<Stein>(position[0], position[1], layer, role,
                                            static_cast<std::uint32_t>(m_tiles.size()), &m_renderFlag, m_options);
        ++m_description.stonesPerTyp[role];
        m_places.push_back(std::make_shared<BoardPosition>(tile->GetPose(), m_options));
        if (role == SteinTyp::GOAL)
            m_hasGoal = true;
        // An empty place leaves a place record and a role count but no tile, so the two containers
        // do not run in parallel. NORMAL, LEER, NORMAL gives three places and two tiles, and the
        // second tile has index 1 while its place sits at 2.
        if (role == SteinTyp::LEER)
            return nullptr;
        m_tiles.push_back(std::move(tile));
        // m_tiles owns the tile. The pointer stays valid when the vector grows, since the tile
        // itself does not move.
        return m_tiles.back().get();
    }

    std::size_t NonFinite() const { return m_nonFinite; }

private:
    BaseLevel::Tiles& m_tiles;
    BaseLevel::Places& m_places;
    bool& m_hasGoal;
    LevelDescription& m_description;
    const std::shared_ptr<MahjonggPropertys>& m_options;
    const std::atomic<bool>& m_renderFlag;
    // Counts empty places as well as tiles, so both use up the bound.
    std::size_t m_made = 0;
    std::size_t m_skipped = 0;
    std::size_t m_nonFinite = 0;
};

} // namespace

float BaseLevel::ReadFreeDistance(const Engine::XML::Node& root)
{
    float distance = kDefaultFreeDistance;
    root.GetAttribute(distance, L"SIZE_FREE");
    // A child node of the same name is read after the attribute and can replace its value. Its
    // first attribute is taken, whatever that is called.
    if (const Engine::XML::Node* child = root.GetChild(L"SIZE_FREE")) {
        if (!child->GetAttributes().empty())
            child->GetAttributes().front().GetValue(distance);
    }
    return std::isfinite(distance) ? distance : kDefaultFreeDistance;
}

std::uint32_t BaseLevel::ReadDiffStoneCount(const Engine::XML::Node& root)
{
    // Without the attribute the count stays at the largest value, which means no limit in the
    // minimum GroupLimitOf takes.
    std::uint32_t count = std::numeric_limits<std::uint32_t>::max();
    root.GetAttribute(count, L"DIFF_STONE_COUNT");
    return count;
}

std::uint32_t BaseLevel::GroupLimitOf(const Engine::XML::Node& root) const
{
    // The smaller limit wins: 40 and 10 give 10. A 0 from either side makes the minimum 0, which
    // is then returned as no limit.
    const std::uint32_t limit = std::min(static_cast<std::uint32_t>(m_description.maxStones), ReadDiffStoneCount(root));
    return limit == 0 ? std::numeric_limits<std::uint32_t>::max() : limit;
}

// Appends to tiles, adds to the role counters and sets hasGoal to true but never to false, so the
// caller must reset all three before reading a board afresh.
BaseLevel::Places BaseLevel::LoadBoard(const Engine::XML::Node& root, Tiles& tiles, bool& hasGoal, bool makeEven)
{
    Places places;
    const bool normalOnly = m_description.normalStonesOnly;
    const bool ignoreBonus = m_options->GetSettings().ignoreBonus;
    BoardBuilder builder(tiles, places, hasGoal, m_description, m_options, m_tileRenderFlag);

    const std::vector<const Engine::XML::Node*> files = root.GetChildren(L"TEXTURE_FILE");
    const std::vector<const Engine::XML::Node*> pictures = root.GetChildren(L"TEXTUR_MATRIX");
    // Without a renderer the pictures are left out, but STEIN and MATRIX entries are still read.
    if ((!files.empty() || !pictures.empty()) && m_renderer != nullptr) {
        const std::weak_ptr<Engine::TextureManager> lent = m_renderer->CreateTextureManager();
        if (const std::shared_ptr<Engine::TextureManager> manager = lent.lock()) {
            if (files.size() > kMaxTextureFiles)
                Warn(std::to_wstring(files.size()) + L" \"TEXTURE_FILE\" entries, only the first " +
                     std::to_wstring(kMaxTextureFiles) + L" are loaded");
            // All lists are loaded before the first picture, because pictures look up their
            // texture by name in the manager these lists fill.
            for (std::size_t i = 0; i < files.size() && i < kMaxTextureFiles; ++i) {
                Engine::XML::Node list;
                if (Engine::XML::NodeFile::LoadDescribed(list, *files[i]))
                    manager->Load(list, nullptr, Engine::TextureLoadParams());
            }
            for (const Engine::XML::Node* picture : pictures) {
                std::wstring name;
                if (!picture->GetAttribute(name, L"TEXTUR"))
                    continue;
                const std::shared_ptr<Engine::Texture2D> texture = manager->GetTexture(name).lock();
                if (!texture)
                    continue;
                const cml::vector2f origin = ReadPair(*picture, L"POSITION", cml::vector2f(0.0f, 0.0f));
                const std::int32_t layer = ReadLayer(*picture);
                // The picture's own width and height: a square scan would read below a wide
                // picture and never reach the lower rows of a tall one.
                const cml::vector2i size = texture->GetUsedSize();
                // Negative sizes become 0 before the cast, which would otherwise turn them into
                // huge counts.
                const std::size_t width = static_cast<std::size_t>(std::max(size[0], 0));
                const std::size_t height = static_cast<std::size_t>(std::max(size[1], 0));
                if (width * height > kMaxPicturePixels)
                    Warn(L"picture \"" + name + L"\" has " + std::to_wstring(width) + L" x " +
                         std::to_wstring(height) + L" pixels, only the first " +
                         std::to_wstring(kMaxPicturePixels) + L" are read");
                std::size_t scanned = 0;
                // The scan runs column by column, and pixels that yield no tile count too. A
                // picture 1024 wide and 100 high is read for columns 0 to 654 and the first 36
                // pixels of column 655.
                for (std::size_t x = 0; x < width && scanned < kMaxPicturePixels; ++x) {
                    for (std::size_t y = 0; y < height && scanned < kMaxPicturePixels; ++y, ++scanned) {
                        Engine::Texture2D::Color color;
                        if (!texture->ReadPixel(color, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)))
                            continue;
                        // A pixel that is not fully opaque makes nothing at all, not even an empty
                        // place; that takes opaque black.
                        if (color[3] != 1.0f)
                            continue;
                        std::uint32_t argb = 0;
                        const bool exact = ToArgb(color, argb);
                        SteinTyp::Enumeration role = SteinTyp::NORMAL;
                        if (exact && argb == kBlack)
                            role = SteinTyp::LEER;
                        else if (exact && !normalOnly && argb == kBlue && !ignoreBonus)
                            role = SteinTyp::BONUS;
                        else if (exact && !normalOnly && argb == kYellow)
                            role = SteinTyp::GOAL;
                        // One pixel is one board unit: with origin (10, 2), pixel (3, 5) lands at
                        // (13, 7).
                        builder.Add(origin + cml::vector2f(static_cast<float>(x), static_cast<float>(y)), layer, role);
                    }
                }
            }
        }
        // Runs after the block above has dropped its strong pointer. A return added inside that
        // block would skip the release.
        m_renderer->ReleaseTextureManager(lent);
    }

    const std::shared_ptr<SteinSet> set = m_options->HasActualSteinSet() ? m_options->GetActualSteinSet() : nullptr;
    for (const Engine::XML::Node* entry : root.GetChildren(L"STEIN")) {
        SteinTyp::Enumeration role = ReadRole(*entry);
        // Empty places keep their role even when only normal tiles are wanted, otherwise gaps in
        // the board would fill up.
        if (role != SteinTyp::LEER && normalOnly)
            role = SteinTyp::NORMAL;
        if (role == SteinTyp::BONUS && ignoreBonus)
            role = SteinTyp::NORMAL;
        Stein* tile = builder.Add(ReadPair(*entry, L"POSITION", cml::vector2f(0.0f, 0.0f)), ReadLayer(*entry), role);
        if (tile == nullptr || !set)
            continue;
        std::wstring kindName;
        if (entry->GetAttribute(kindName, L"STEIN_NAME") && set->GetTyp(kindName))
            tile->SetTypName(kindName);
        // Read after the name, so an index that resolves in the set is applied last. The default
        // of -1 fails the test below, which also keeps negative numbers out of the unsigned cast.
        std::int32_t index = -1;
        if (entry->GetAttribute(index, L"STEIN") && index >= 0) {
            if (const std::shared_ptr<MahjonggTyp> kind = set->GetTypByIndex(static_cast<std::size_t>(index)))
                tile->SetTypName(kind->GetName());
        }
    }

    for (const Engine::XML::Node* matrix : root.GetChildren(L"MATRIX")) {
        const cml::vector2f origin = ReadPair(*matrix, L"POSITION", cml::vector2f(0.0f, 0.0f));
        const std::int32_t layer = ReadLayer(*matrix);
        const cml::vector2f count = ReadPair(*matrix, L"ANZAHL", cml::vector2f(1.0f, 1.0f));
        SteinTyp::Enumeration whole = ReadRole(*matrix);
        if (whole != SteinTyp::LEER && (normalOnly || (whole == SteinTyp::BONUS && ignoreBonus)))
            whole = SteinTyp::NORMAL;
        std::vector<Area> areas;
        if (!normalOnly) {
            for (const Engine::XML::Node* area : matrix->GetChildren(L"TYP_AREA")) {
                SteinTyp::Enumeration role = ReadRole(*area);
                if (role == SteinTyp::BONUS && ignoreBonus)
                    role = SteinTyp::NORMAL;
                // Without RB the area reaches to the cell count, one past the last index, and so
                // covers the grid's far edge.
                areas.push_back({role, ReadPair(*area, L"TL", cml::vector2f(0.0f, 0.0f)),
                                 ReadPair(*area, L"RB", count)});
            }
        }
        const std::size_t columns = CellCount(count[0]);
        const std::size_t rows = CellCount(count[1]);
        for (std::size_t x = 0; x < columns; ++x) {
            if (builder.Full()) {
                // Counted, not made: a huge count costs no loop.
                builder.Skip((columns - x) * rows);
                break;
            }
            for (std::size_t y = 0; y < rows; ++y) {
                const float cx = static_cast<float>(x);
                const float cy = static_cast<float>(y);
                SteinTyp::Enumeration role = whole;
                // Searched from the back, so where areas overlap the one listed last wins.
                for (auto area = areas.rbegin(); area != areas.rend(); ++area) {
                    if (area->Contains(cx, cy)) {
                        role = area->role;
                        break;
                    }
                }
                builder.Add(origin + cml::vector2f(cx, cy), layer, role);
            }
        }
    }

    if (builder.NonFinite() != 0)
        Warn(std::to_wstring(builder.NonFinite()) + L" entries without finite coordinates skipped");

    // An odd size means at least one tile, so back() is valid here.
    if (makeEven && tiles.size() % 2 != 0) {
        // The role is read from the tile, so this must come before the tile is removed.
        --m_description.stonesPerTyp[tiles.back()->GetRole()];
        tiles.pop_back();
        if (!places.empty())
            places.pop_back();
    }
    return places;
}

} // namespace Mahjongg
