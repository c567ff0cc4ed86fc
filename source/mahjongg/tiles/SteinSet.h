#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine/foundation/Cml.h"
#include "engine/engine/foundation/NamedObject.h"
#include "mahjongg/tiles/SteinTyp.h"

namespace Engine {
class Texture2D;
class TextureManager;
namespace XML {
class Node;
}
} // namespace Engine

namespace Mahjongg {

class MahjonggTyp;

// A tile set: the look of every tile of a game. Its kinds (faces and matching partners), the
// body slices per role, the shadow, mark, hover, hint and neutral textures, and the geometry
// of a tile on screen. Read once from its node file; afterwards only its texture masks change,
// with SetActive.
//
// The set node:
//   "NAME"                 the set's name; without it the object id in decimal
//   "SHIFT_IN_EBENE"       screen distance of one board grid unit, x y (default 36 59)
//   "SIZE"                 tile size w h (default 53 74); for both a missing second number is 0
//   "SCALE"                sx sy (a missing sy repeats sx), multiplies both of the above
//   "TEXTURE_FILE"         children: texture list files, loaded into the texture manager
//   "TEXTUR_SHADOW", "TEXTUR_MARK", "TEXTUR_HOVER", "TEXTUR_TIP", "TEXTUR_NEUTRAL"
//                          texture names of the overlays
//   "TYP"                  children: the kinds (MahjonggTyp); of two with one name the first stays
//   "TEXTUREN_" + role     body slices of a role, forward and reverse: "TIEFENTEXTUR" children
//                          with "END_AT" (default 1) and "TEXTUR_SLICE"; one without a slice
//                          texture is skipped
//   "TEXTUREN_REV_" + role replaces the role's reverse slices
// Numbers that would not be finite keep the values before them; such a slice end is skipped.
// Both are logged.
class SteinSet : public Engine::NamedObject {
public:
    // One body slice: it covers the body from `from` to `to`, fractions of the body's height
    // from the tile's base (0) to its face (1).
    struct DepthTexture {
        float from = 0.0f;
        float to = 1.0f;
        std::weak_ptr<Engine::Texture2D> texture;
    };
    // Sorted by `to`; each `from` is the `to` before it, the first 0.
    using DepthList = std::vector<DepthTexture>;
    using Kinds = std::vector<std::shared_ptr<MahjonggTyp>>;

    enum class Overlay : std::size_t { SHADOW, MARK, HOVER, TIP, NEUTRAL, COUNT };

    static constexpr float kDefaultShiftX = 36.0f;
    static constexpr float kDefaultShiftY = 59.0f;
    static constexpr float kDefaultWidth = 53.0f;
    static constexpr float kDefaultHeight = 74.0f;
    // Texture list files a set loads at most; the rest are logged and skipped.
    static constexpr std::size_t kMaxTextureFiles = 64;
    static constexpr std::uint32_t kNoKind = 0xFFFFFFFFu;

    // Textures are loaded into and looked up in the manager while it is alive: at once, or
    // with texturesWhenActive when the set is first made active (a set nobody chooses reads
    // none of its files; one with broken files is reported when it is chosen).
    SteinSet(const Engine::XML::Node& node, const std::weak_ptr<Engine::TextureManager>& textures,
             bool texturesWhenActive = false);
    ~SteinSet() override;

    // Null when the set has no kind of that name.
    std::shared_ptr<MahjonggTyp> GetTyp(const std::wstring& name) const;
    // Null past the last kind.
    std::shared_ptr<MahjonggTyp> GetTypByIndex(std::size_t index) const;
    // In reading order.
    const Kinds& GetTyps() const { return m_kinds; }

    // The kinds of the set that the kind accepts, in the order of the accepted names; a kind
    // that accepts only itself twice. With evenOnly an odd count loses its last kind. Empty
    // for a null kind.
    void GetSameTyps(Kinds& list, const std::shared_ptr<MahjonggTyp>& kind, bool evenOnly) const;
    // One of the set's kinds that the kind accepts, chosen with the runtime's generator
    // (std::rand); null when there is none.
    std::shared_ptr<MahjonggTyp> GetRandomSameTyp(const std::shared_ptr<MahjonggTyp>& kind) const;
    // Two tiles of these kinds match: both are kinds of the set and each accepts the other.
    bool Matches(const std::wstring& first, const std::wstring& second) const;
    // The kind's number in reading order; kNoKind when the set has no kind of that name.
    std::uint32_t GetTypIndex(const std::wstring& name) const;
    // Matches over kind numbers, from the table built when the set was read; a number past the
    // last kind (kNoKind among them) matches nothing.
    bool MatchesByIndex(std::uint32_t first, std::uint32_t second) const;
    // The kinds (by number, ascending) that match the kind; empty past the last kind.
    std::span<const std::uint32_t> GetPartnersByIndex(std::uint32_t kind) const;

    // The slice at a position of the body: the first whose end is at or above it. A role
    // without one there takes NORMAL's; NORMAL then wraps to its first slice. Roles outside
    // NORMAL..LEER read as NORMAL.
    std::weak_ptr<Engine::Texture2D> GetDepthTexture(std::int32_t role, bool reverse, float position) const;
    const DepthList& GetDepthTextures(std::int32_t role, bool reverse) const;

    const std::weak_ptr<Engine::Texture2D>& GetOverlay(Overlay overlay) const
    {
        return m_overlays[static_cast<std::size_t>(overlay)];
    }
    const cml::vector2f& GetSize() const { return m_size; }
    const cml::vector2f& GetShiftInEbene() const { return m_shift; }

    // The auto-suspend slots of the live slices, the shadow, mark, hover and hint textures and
    // every kind's faces (kActiveSetSlots or kInactiveSetSlots). The neutral texture and the
    // precaps keep theirs. A set waiting for its textures loads them first.
    void SetActive(bool active);

private:
    // Loads the texture lists and looks up the overlays, the kinds' faces and the slices.
    void LoadTextures(const Engine::XML::Node& node, const std::shared_ptr<Engine::TextureManager>& manager);
    using Lists = std::array<std::array<DepthList, 2>, SteinTyp::END>;

    void ReadGeometry(const Engine::XML::Node& node);
    void ReadDepthLists(const Engine::XML::Node& node, const Engine::TextureManager* textures);
    void BuildMatchTable();
    DepthList ReadDepthList(const Engine::XML::Node& list, const Engine::TextureManager* textures) const;
    const DepthList& List(std::int32_t role, bool reverse) const;

    Lists m_depth;
    std::array<std::weak_ptr<Engine::Texture2D>, static_cast<std::size_t>(Overlay::COUNT)> m_overlays;
    cml::vector2f m_size{kDefaultWidth, kDefaultHeight};
    cml::vector2f m_shift{kDefaultShiftX, kDefaultShiftY};
    std::unordered_map<std::wstring, std::shared_ptr<MahjonggTyp>> m_kindsByName;
    std::unordered_map<std::wstring, std::uint32_t> m_indexByName;
    Kinds m_kinds;
    // The partners of kind i (kinds it accepts that accept it back, ascending) are
    // m_partners[m_partnerStart[i]] up to m_partners[m_partnerStart[i + 1]]. Sized by the
    // accepted names the file lists, not by the square of the kinds.
    std::vector<std::uint32_t> m_partnerStart;
    std::vector<std::uint32_t> m_partners;
    // Until the set has loaded its textures (at construction, or when first active): its node,
    // the node of each kind within it (parallel to m_kinds) and the manager.
    std::unique_ptr<Engine::XML::Node> m_waitingNode;
    std::vector<const Engine::XML::Node*> m_kindNodes;
    std::weak_ptr<Engine::TextureManager> m_waitingManager;
};

} // namespace Mahjongg
