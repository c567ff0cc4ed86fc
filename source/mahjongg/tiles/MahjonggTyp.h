#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine/foundation/Object.h"
#include "engine/engine/foundation/Utf16.h"
#include "mahjongg/tiles/SteinTyp.h"

namespace Engine {
class Texture2D;
class TextureManager;
namespace XML {
class Node;
}
} // namespace Engine

namespace Mahjongg {

// Auto-suspend slot masks of a tile set's textures: those of the current set stay in slot 30,
// which the game keeps awake; the others may be suspended when idle.
inline constexpr std::uint32_t kActiveSetSlots = 0x40000000;
inline constexpr std::uint32_t kInactiveSetSlots = 1;

// A tile kind: one face of a tile set, and the names of the kinds it may be paired with.
//
// A "TYP" node gives the name ("NAME"; without it the number of kinds already in the set + 1),
// the face textures by role ("TEXTUR_NORMAL" sets NORMAL, BONUS and GOAL; "TEXTUR_BONUS" and
// "TEXTUR_GOAL" then replace their own, wherever they stand in the node), the precap textures
// the same way ("TEXTUR_PRECAP_NORMAL", "TEXTUR_PRECAP_BONUS", "TEXTUR_PRECAP_GOAL") and, in
// the text values of its first "SAME" child, further kind names it accepts. It always accepts
// its own name. Textures are looked up by name in the texture manager while it is alive; a
// name it does not have leaves the slot empty. The LEER slots stay empty.
class MahjonggTyp : public Engine::Object {
public:
    // Accepted names in the order of their UTF-16 code units.
    using Names = std::set<std::wstring, Engine::Utf16Less>;

    MahjonggTyp(const Engine::XML::Node& node, const std::weak_ptr<Engine::TextureManager>& textures,
                std::size_t kindsInSet);

    // Looks the node's faces and precaps up again (a set that loads its textures later).
    void BindTextures(const Engine::XML::Node& node, const Engine::TextureManager& textures);

    // The face and the precap (drawn with the face) of a role; empty for a role outside
    // NORMAL..LEER.
    std::weak_ptr<Engine::Texture2D> GetTexture(std::int32_t role) const;
    std::weak_ptr<Engine::Texture2D> GetPrecapTexture(std::int32_t role) const;

    bool Accepts(const std::wstring& name) const { return m_accepted.contains(name); }
    // The accepted names in set order.
    std::vector<std::wstring> GetSameNames() const;
    const Names& GetAcceptedNames() const { return m_accepted; }

    // The auto-suspend slots of the live face textures: 0x40000000 while the kind's set is the
    // current one, 1 otherwise. Precaps keep theirs.
    void SetActive(bool active);

private:
    using Slots = std::array<std::weak_ptr<Engine::Texture2D>, SteinTyp::END>;

    Slots m_textures;
    Slots m_precaps;
    Names m_accepted;
};

} // namespace Mahjongg
